// CFctGestFonction: searches, operations on every block, numbering of a
// whole list, clones and the links between the list's blocks.
#include "fct/FctGestFonction.h"
#include "fct/FctSearchText.h"

#include "FctBaseDetail.h"
#include "FctListIndex.h"
#include "base/BaseAbonne.h"
#include "fct/FctBase.h"
#include "fct/FctBlocksOf.h"
#include "fct/FctConnexionPoint.h"
#include "fct/FctLien.h"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

using namespace fct_detail;

namespace {

constexpr std::uint32_t kFamilyUserBar = 0x1010;
constexpr int kStoredNameSearchMax = 100;

// The subscribers of one kind, in order.
std::vector<CBaseObjet*> SubscribersOfKind(CBaseObjet* publisher, std::uint32_t kind)
{
    CBaseGestObjet found;
    CollectAbonnes(publisher, found, 1, kind);
    return {found.Elements().begin(), found.Elements().end()};
}

// The output and parameter-output connection points of a graphic.
std::vector<IFctConnexionPoint*> OutgoingPoints(CBaseObjet* graphic)
{
    std::vector<IFctConnexionPoint*> points;
    for (CBaseObjet* object : SubscribersOfKind(graphic, kKindGfxConnexion)) {
        auto* point = dynamic_cast<IFctConnexionPoint*>(object);
        if (point && point->GetPinGroup() != kPinGroupInput)
            points.push_back(point);
    }
    return points;
}

bool IsWordDelimiter(QChar c)
{
    return c == u' ' || c == u',' || c == u'\t' || c == u'\n';
}

bool ContainsText(const QString& haystack, const QString& text, bool wholeWord)
{
    // An empty text would be contained in every string, so it is made to match nothing.
    if (text.isEmpty())
        return false;
    if (!wholeWord)
        return haystack.contains(text);
    // The search moves on by one character after a hit inside a longer word. Looking for "ab" in
    // "xab ab", the hit at 1 follows an x and is passed over, and the one at 4 counts. Only the
    // four delimiters and the ends of the string bound a word, so "ab." does not contain the word
    // "ab".
    for (qsizetype at = haystack.indexOf(text); at >= 0; at = haystack.indexOf(text, at + 1)) {
        const qsizetype end = at + text.size();
        const bool startsWord = at == 0 || IsWordDelimiter(haystack[at - 1]);
        const bool endsWord = end == haystack.size() || IsWordDelimiter(haystack[end]);
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

// The walk goes depth first from the output points over their links to the blocks at the far end.
void CollectFrom(CBaseObjet* graphic, CBaseGestObjet& out)
{
    for (IFctConnexionPoint* point : OutgoingPoints(graphic)) {
        auto* pointObject = dynamic_cast<CBaseObjet*>(point);
        for (CBaseObjet* object : SubscribersOfKind(pointObject, kKindGfxLien)) {
            auto* link = dynamic_cast<IFctLinkGraphic*>(object);
            CBaseObjet* far = link ? link->GetFarBlockGraphic(pointObject) : nullptr;
            // The result list also serves as the record of visited graphics. Adding the far
            // graphic before descending into it is what ends the recursion when blocks are linked
            // in a loop.
            if (!far || far->GetKind() != kKindGfxFonction || out.Find(far))
                continue;
            out.Add(far);
            CollectFrom(far, out);
        }
    }
}

// The first block of the list that matches, walking only as far as it.
template <typename Match>
CFctBase* FirstBlock(const CBaseGestObjet& list, Match matches)
{
    for (CBaseObjet* element : list.Elements()) {
        if (CFctBase* block = AsBlock(element); block && matches(*block))
            return block;
    }
    return nullptr;
}

// Only the bits in the mask count: with mask 0xFF00, the numbers 0x0305 and 0x0300 are the same.
bool SameNumber(std::uint16_t a, std::uint16_t b, std::uint16_t mask)
{
    return (a & mask) == (b & mask);
}

// A pin whose stored name equals the text, case ignored; the stored name is
// read as at most 100 characters.
bool StoredNameIs(const char* stored, const QString& name)
{
    return stored && DecodeName(stored, kStoredNameSearchMax).compare(name, Qt::CaseInsensitive) == 0;
}

}  // namespace

// --- By number, type, family -------------------------------------------------------------

CFctBase* CFctGestFonction::FindFonction(std::uint16_t number, std::uint16_t mask)
{
    return FindOtherFonction(number, mask, nullptr);
}

// The exception lets a caller ask whether another block already has a number without finding the
// block it is asking for. Null excludes none, which is how FindFonction uses it.
CFctBase* CFctGestFonction::FindOtherFonction(std::uint16_t number, std::uint16_t mask, const CFctBase* except)
{
    return FirstBlock(*this, [&](const CFctBase& block) {
        return &block != except && SameNumber(block.GetNumber(), number, mask);
    });
}

CFctBase* CFctGestFonction::FindByNumber(CBaseGestObjet& list, std::uint16_t number, std::uint16_t mask,
                                         std::uint32_t family)
{
    return FirstBlock(list, [&](const CFctBase& block) {
        // Family 0 accepts every family here, macros included, unlike in CollectByFamily.
        return SameNumber(block.GetNumber(), number, mask) && (family == 0 || block.GetFamily() == family);
    });
}

CFctBase* CFctGestFonction::FindByType(std::uint16_t type)
{
    return FirstBlock(*this, [type](const CFctBase& block) { return block.GetType() == type; });
}

void CFctGestFonction::CollectByType(CBaseGestObjet& out, std::uint16_t type)
{
    for (CFctBase* block : BlocksOf(*this)) {
        if (block->GetType() == type)
            out.Add(block);
        if (block->GetFamily() == kFamilyMacro) {
            // The blocks inside a macro are collected as well as the macro itself, at every depth.
            // The test against this list keeps a macro that hands back the list it stands in from
            // recursing without end.
            if (auto* inner = dynamic_cast<CFctGestFonction*>(block->GetInnerBlockList()); inner && inner != this)
                inner->CollectByType(out, type);
        }
    }
}

void CFctGestFonction::CollectByFamily(CBaseGestObjet& out, std::uint32_t family)
{
    for (CFctBase* block : BlocksOf(*this)) {
        const std::uint32_t own = block->GetFamily();
        // Family 0 asks for everything except macros; any other value must match exactly.
        if (family == 0 ? own != kFamilyMacro : own == family)
            out.Add(block);
    }
}

void CFctGestFonction::CollectByBar(CBaseGestObjet& out, CBaseObjet* tab, bool standardBarTab)
{
    for (CFctBase* block : BlocksOf(*this)) {
        if (!block->HasOwner(tab))
            continue;
        // On the tab of the standard bar, blocks of the user bar's family are left out even though
        // they belong to the tab.
        if (block->GetFamily() == kFamilyUserBar && standardBarTab)
            continue;
        out.Add(block);
    }
}

// --- By cell, record or name ------------------------------------------------------------

CFctBase* CFctGestFonction::FindByInputCell(const E_CNX* cell, int* index)
{
    // A null cell must be turned away first, since it would compare equal to the null that
    // GetInputCell can give for an input without a cell.
    if (!cell)
        return nullptr;
    // While an index is prepared its answer is final: a cell it does not know is not searched for
    // in the blocks.
    if (m_preparedIndex)
        return m_preparedIndex->BlockWithInput(cell, index);
    for (CFctBase* block : BlocksOf(*this)) {
        for (int i = 0; i < kInstanceMaxInputs; ++i) {
            if (block->GetInputCell(i) == cell) {
                if (index)
                    *index = i;
                return block;
            }
        }
    }
    return nullptr;
}

// The index is written only when the record is found, so a caller must look at the result before
// using it. FindByInputCell's own walk and FindByPsRecord keep to the same rule.
CFctBase* CFctGestFonction::FindByOutputRecord(const S_CNX* record, int* index)
{
    if (!record)
        return nullptr;
    for (CFctBase* block : BlocksOf(*this)) {
        for (int i = 0; i < kInstanceMaxOutputs; ++i) {
            if (block->GetOutputRecord(i) == record) {
                if (index)
                    *index = i;
                return block;
            }
        }
    }
    return nullptr;
}

CFctBase* CFctGestFonction::FindByPsRecord(const PS_CNX* record, int* index)
{
    if (!record)
        return nullptr;
    for (CFctBase* block : BlocksOf(*this)) {
        for (int i = 0; i < kInstanceMaxPs; ++i) {
            if (block->GetPsRecord(i) == record) {
                if (index)
                    *index = i;
                return block;
            }
        }
    }
    return nullptr;
}

bool CFctGestFonction::FindOutputByName(const QString& name, int* index, CFctBase** found)
{
    for (CFctBase* block : BlocksOf(*this)) {
        // The walk stops at the block's first pin without a record, whereas FindByOutputRecord
        // tries every position. The first block in list order with the name wins, and both out
        // pointers may be null.
        for (int i = 0; i < kInstanceMaxOutputs && block->GetOutputRecord(i); ++i) {
            if (StoredNameIs(block->GetPinName(i, kPinGroupOutput), name)) {
                if (index)
                    *index = i;
                if (found)
                    *found = block;
                return true;
            }
        }
    }
    return false;
}

bool CFctGestFonction::FindPsByName(const QString& name, int* index, CFctBase** found)
{
    for (CFctBase* block : BlocksOf(*this)) {
        // As with the outputs, the first position without a record ends the search in that block.
        for (int i = 0; i < kInstanceMaxPs && block->GetPsRecord(i); ++i) {
            if (StoredNameIs(block->GetPinName(i, kPinGroupPs), name)) {
                if (index)
                    *index = i;
                if (found)
                    *found = block;
                return true;
            }
        }
    }
    return false;
}

CFctBase* CFctGestFonction::FindByInstance(const BlockInstance* record)
{
    if (!record || !record->ObjectId)
        return nullptr;
    // The id is looked up among all objects, not in this list, so the block found may belong to
    // another list.
    return AsBlock(CBaseObjet::FindById(static_cast<std::uint32_t>(*record->ObjectId)));
}

// Without matchCase only the candidate is put in upper case. The caller must pass the text in
// upper case already: "Pump" then matches "PUMP" but not "pump".
bool MatchesSearchText(QString candidate, const QString& text, bool matchCase, bool wholeWord)
{
    if (!matchCase)
        candidate = candidate.toUpper();
    return ContainsText(candidate, text, wholeWord);
}

// The results are of two kinds: for a block of this list its graphics are added, for a block
// inside a macro the block itself. A block of this list that matches but has no graphic adds
// nothing.
void CFctGestFonction::FindText(const QString& text, CBaseGestObjet& out, bool matchCase, bool wholeWord)
{
    const auto matches = [&](CFctBase& block) {
        return MatchesSearchText(block.FormatNumber(), text, matchCase, wholeWord) ||
               MatchesSearchText(block.GetCommentText(), text, matchCase, wholeWord);
    };
    for (CFctBase* block : BlocksOf(*this)) {
        if (matches(*block)) {
            for (CBaseObjet* graphic : SubscribersOfKind(block, kKindGfxFonction))
                out.Add(graphic);
        }
        if (block->GetFamily() != kFamilyMacro)
            continue;
        // A macro's own blocks carry its numbers. The definition's blocks,
        // which its view draws, carry those of the macro the view showed
        // last: two macros of one definition would give one of them and hide
        // the other's. Each inner block found is the result itself.
        auto* inner = dynamic_cast<CFctGestFonction*>(block->GetInnerBlockList());
        // The search goes one level down only; macros inside a macro are compared as blocks, but
        // their content is not searched.
        if (!inner || inner == this)
            continue;
        for (CFctBase* innerBlock : BlocksOf(*inner)) {
            if (matches(*innerBlock))
                out.Add(innerBlock);
        }
    }
}

CFctBase* CFctGestFonction::FindInExtList(std::uint16_t type, std::uint8_t index)
{
    for (CFctBase* block : BlocksOf(m_extList)) {
        // An extension is identified by its type together with parameter 0, of which only the low
        // byte counts: a value of 258 is compared as 2.
        if (block->GetType() == type && static_cast<std::uint8_t>(block->GetParamValue(0)) == index)
            return block;
    }
    return nullptr;
}

// Extension blocks whose type and index the document no longer knows are deleted. Without a
// document nothing can be checked, so nothing is dropped.
void CFctGestFonction::PurgeExtList()
{
    if (!m_document)
        return;
    for (CFctBase* block : BlocksOf(m_extList)) {
        const auto index = static_cast<std::uint8_t>(block->GetParamValue(0));
        if (m_document->FindMetierType(block->GetType(), index))
            continue;
        // The block has to leave m_extList before it is deleted, because that list owns its
        // elements and would delete it a second time. RemoveFonction also gives back the use of
        // its type.
        RemoveFonction(block);
        delete block;
    }
}

// --- Every block ------------------------------------------------------------------------

void CFctGestFonction::ClearAllOutputValues()
{
    for (CFctBase* block : BlocksOf(*this))
        block->ClearOutputValues();
}

void CFctGestFonction::CommitAllParamValues()
{
    for (CFctBase* block : BlocksOf(*this))
        block->CommitParamValues();
}

bool CFctGestFonction::HasPendingChanges()
{
    // The vector is held in a variable because begin and end must come from the same one.
    const std::vector<CFctBase*> blocks = BlocksOf(*this);
    return std::any_of(blocks.begin(), blocks.end(), [](CFctBase* block) { return block->HasPendingChanges(); });
}

void CFctGestFonction::SetAllShowComment(bool on)
{
    for (CFctBase* block : BlocksOf(*this))
        block->SetShowComment(on);
}

void CFctGestFonction::SetAllShowNumber(bool on)
{
    for (CFctBase* block : BlocksOf(*this)) {
        block->SetShowBlockNumber(on);
        block->NotifyGfxChanged();
    }
}

void CFctGestFonction::CallOnListNotifyAll()
{
    for (CFctBase* block : BlocksOf(*this))
        block->OnListNotify();
}

void CFctGestFonction::NotifyAllViews()
{
    for (CFctBase* block : BlocksOf(*this))
        block->NotifyViews(3, 1);
}

// The copy is in no list and belongs to the caller. It bears the number of the original, so it
// needs a new one if it is to stand beside it. For a type that cannot be created here the clone is
// a CFctInconnue.
CFctBase* CFctGestFonction::CloneFonction(CFctBase* block)
{
    if (!block)
        return nullptr;
    CFctBase* clone = CreateFonction(block->GetType());
    if (!clone)
        return nullptr;
    clone->TryCreateInstance();
    clone->CopyFrom(*block);
    clone->SetNumber(block->GetNumber());
    return clone;
}

// The copying stops at the first block that fails and returns 0; the clones inserted before it
// stay in the target. A clone that the target refuses for a limit is still added there with its
// load error and does not count as a failure.
int CFctGestFonction::CopyInto(CFctGestFonction& target)
{
    for (CFctBase* block : BlocksOf(*this)) {
        CFctBase* clone = CloneFonction(block);
        if (!clone)
            return 0;
        // Numbers are kept as they are, because links name their ends by block number. Only an
        // empty position leaves the clone without an owner, so it is deleted here.
        if (!target.InsertFonction(clone, false, 0)) {
            delete clone;
            return 0;
        }
    }
    return 1;
}

// Two separate series are given out in list order, plain blocks from 0 and macros from 1 in the
// high byte. A plain block, a macro and another plain block get 0, 0x0100 and 1.
void CFctGestFonction::RenumberBlocks()
{
    std::uint16_t plain = 0;
    std::uint16_t macro = 1;
    for (CFctBase* block : BlocksOf(*this)) {
        if (block->GetFamily() == kFamilyMacro) {
            block->SetNumber(static_cast<std::uint16_t>(macro++ << 8));
            block->RenumberInnerBlocks();
        } else {
            block->SetNumber(plain++);
        }
    }
    // The next search for a free number starts right after the last one given; after 256 plain
    // blocks the value wraps to 0.
    m_nextBlock = static_cast<std::uint8_t>(plain);
}

// The map is built anew and holds only inputs that have a source, by the cell's Dplct value. If
// two inputs share that value, the later one in list order replaces the earlier.
void CFctGestFonction::BuildBitMoveMap()
{
    m_bitMoves.clear();
    for (CFctBase* block : BlocksOf(*this)) {
        for (int i = 0; i < kInstanceMaxInputs; ++i) {
            const E_CNX* cell = block->GetInputCell(i);
            if (cell && (cell->SourceS || cell->SourcePs)) {
                CFctDeplacementBitInfo& info = m_bitMoves[cell->Dplct];
                info.block = block;
                info.value = 4;
            }
        }
    }
}

void CFctGestFonction::AutoLabelConnexions()
{
    if (!m_document)
        return;
    m_labelCounter = 1;
    for (CFctBase* block : BlocksOf(*this)) {
        for (CBaseObjet* graphic : SubscribersOfKind(block, kKindGfxFonction)) {
            for (IFctConnexionPoint* point : OutgoingPoints(graphic)) {
                // The counter moves on only when a point takes the label, so the accepted labels
                // have no gaps. The format pads to at least two digits: 7 gives L07 and 120 gives
                // L120.
                if (point->AcceptAutoLabel(QString::asprintf("L%02d", m_labelCounter)))
                    ++m_labelCounter;
            }
        }
    }
}

// The starting object is added after the graphics found from it, unless a loop of links has
// already brought it in. Graphics that are in the list beforehand count as visited and are not
// followed.
void CFctGestFonction::CollectDownstream(CBaseObjet* object, CBaseGestObjet& out)
{
    if (!object)
        return;
    CollectFrom(object, out);
    if (!out.Find(object))
        out.Add(object);
}

// --- Links -------------------------------------------------------------------------------

void CFctGestFonction::BuildAllLinks(const E_CNX* key, CBaseGestObjet* links, bool intoDefinitions)
{
    CBaseGestObjet& target = links ? *links : m_links;
    std::set<IFctBlockList*> definitionsDone;
    // Every link of the list: its input cells are indexed once.
    std::optional<CFctPreparedInputLookup> prepared;
    // The optional keeps the lookup alive for the whole walk and ends it on return. A search for a
    // single cell does without it.
    if (!key)
        prepared.emplace(*this);
    for (CFctBase* block : BlocksOf(*this)) {
        const int found = block->BuildLinks(target, this, key, false);
        if (intoDefinitions && block->GetFamily() == kFamilyMacro) {
            IFctBlockList* definition = block->GetDefinitionBlockList();
            auto* list = dynamic_cast<CFctGestFonction*>(definition);
            // Several macros can share one definition, and the set makes sure that its links are
            // built once, not once per macro. They go to the definition's own m_links, and the
            // call does not descend into further definitions.
            if (list && list != this && definitionsDone.insert(definition).second)
                list->BuildAllLinks(key, nullptr, false);
        }
        if (key && found)
            return;
    }
}

// Each link is checked against both blocks before any cell is touched.
void CFctGestFonction::ConnectLinks(CBaseGestObjet& links, bool connect)
{
    // The ends are copied out of the link objects, so the work below no longer depends on them and
    // ResolveLinks may delete them afterwards. Elements of another kind are skipped, which also
    // makes the static_cast valid.
    std::vector<FctLinkEnds> ends;
    ends.reserve(static_cast<std::size_t>(links.GetCount()));
    for (CBaseObjet* element : links.Elements()) {
        if (element && element->GetKind() == kKindLien)
            ends.push_back(static_cast<const CFctLien*>(element)->Ends());
    }
    ConnectLinkEnds(ends, connect);
}

void CFctGestFonction::ConnectLinkEnds(const std::vector<FctLinkEnds>& links, bool connect)
{
    // Every search for a link end looks in the list first: its blocks are
    // indexed once; a number it lacks goes to the wider search.
    const CFctListIndex own(*this);
    const auto end = [&](std::uint16_t number) {
        CFctBase* block = own.BlockNumbered(number);
        return block ? block : FindLinkEnd(number);
    };
    for (const FctLinkEnds& link : links) {
        CFctBase* source = end(link.sourceNumber);
        CFctBase* destination = end(link.destinationNumber);
        // A link whose block, input cell or source record is not found is left out alone; the
        // other links are still handled.
        if (!source || !destination)
            continue;
        E_CNX* cell = destination->GetInputCell(link.destinationPin);
        if (!cell)
            continue;
        const int pin = link.sourcePin;
        const int input = link.destinationPin;
        if (link.sourceGroup == kPinGroupOutput) {
            // A reset link in a record (older files hold them) is the
            // compiler's, made again at each compilation: applying it would
            // free the input's "INV" name, by which the compiler finds it.
            if (!source->GetOutputRecord(pin) || IsResetOutput(*source, pin))
                continue;
            // Both sides are freed first even when a link is to be made, so the cell is not
            // entered twice with its source and the input loses its previous source. With connect
            // false this is all that happens.
            source->Disconnect(pin, kPinGroupOutput, cell);
            destination->Disconnect(input, kPinGroupInput, cell);
            if (connect) {
                // The input gets its source only if the source block has accepted the cell, so
                // that the two sides agree.
                if (S_CNX* record = source->AddOutputDestination(cell, pin))
                    destination->SetInputSourceOutput(record, input);
            }
        } else if (link.sourceGroup == kPinGroupPs) {
            // Parameter outputs follow the same steps with their own records. A source group other
            // than these two changes nothing.
            if (!source->GetPsRecord(pin))
                continue;
            source->Disconnect(pin, kPinGroupPs, cell);
            destination->Disconnect(input, kPinGroupInput, cell);
            if (connect) {
                if (PS_CNX* record = source->AddPsDestination(cell, pin))
                    destination->SetInputSourcePs(record, input);
            }
        }
    }
}
