/*
 * Turns what the bridge traces into plain text that a test can compare or search. The session
 * hands out units that hold references to its three lists, so everything written lands there in
 * order and remains after the unit is closed. Each write adds one line through the unit's Add;
 * controller and extension descriptions and compiled images are also kept in lists of their own.
 * The session must outlive its open units, and nothing here locks the lists, so units must not
 * write from several threads at once.
 */
#include "TraceRecorder.h"

#include <cstring>

namespace {

// Two upper-case digits a byte with no separator: the bytes 0x0A, 0xF3 give "0AF3". A null pointer
// gives an empty text whatever the count.
std::string Hex(const std::uint8_t* bytes, std::size_t count)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; bytes && i < count; ++i) {
        // The high four bits come first: 0xA6 gives index 10, "A", then index 6, "6".
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

class RecordingUnit : public IDllTraceUnit {
public:
    RecordingUnit(std::vector<std::string>& lines, std::vector<std::vector<std::uint8_t>>& images,
                  std::vector<std::string>& descriptions)
        : m_lines(lines), m_images(images), m_descriptions(descriptions) {}
    void WriteIS41(int kind, int code, const ProgramTable*) override { Add(kind, code, "IS41"); }
    void WriteDesK7(int kind, int code, const DES_K7* controller) override
    {
        Add(kind, code, "DES_K7");
        // strnlen stops at 256, so a name that fills its field without a terminator is not read
        // past that. A null controller leaves its line but no description.
        if (controller)
            m_descriptions.push_back("DES_K7 " + std::string(controller->NomK7, strnlen(controller->NomK7, 256)));
    }
    void WriteDesXK5(int kind, int code, const DES_X_K5* x) override
    {
        Add(kind, code, x ? "DES_X_K5" : "DES_X_K5 none");
        // An empty slot is described too, so the descriptions keep one entry for each extension
        // written and their order still tells the slots apart.
        m_descriptions.push_back(x ? "DES_X_K5 " + std::to_string(x->TypeX) + " " +
                                         std::string(x->NomX, strnlen(x->NomX, 256))
                                   : "DES_X_K5 none");
    }
    void WriteUInt(int kind, int code, std::uint32_t value, const char* name) override
    {
        Add(kind, code, std::string(name) + "=" + std::to_string(value));
    }
    void WriteString(int kind, int code, const QString& text, const char* name) override
    {
        Add(kind, code, std::string(name) + "=" + text.toStdString());
    }
    void WriteIS42(int kind, int code, const void* image) override
    {
        Add(kind, code, "IS42");
        if (image) {
            const auto* bytes = static_cast<const std::uint8_t*>(image);
            // A copy of the full kDc42WorkAreaSize bytes, so later changes to the work area do not
            // alter what was recorded; the caller must pass an area at least that large. A null
            // image adds a line but no copy, so the two lists can then differ in count.
            m_images.emplace_back(bytes, bytes + kDc42WorkAreaSize);
        }
    }
    void WriteIS88(int kind, int code, const void*) override { Add(kind, code, "IS88"); }
    void WriteApplication(int kind, int code, const ProgramTable*, int entries, const char* name) override
    {
        Add(kind, code, std::string(name) + "[" + std::to_string(entries) + "]");
    }
    void WriteRecord(int kind, int code, const void* record, std::size_t size, const char* name) override
    {
        Add(kind, code, std::string(name) + (record ? "[" + std::to_string(size) + "]" : " none"));
    }
    void WriteConfiguration(int kind, int code, const std::uint8_t*) override { Add(kind, code, "CONFIGURATION"); }
    void WriteDataCible(int kind, int code, const std::uint8_t* tables) override
    {
        // The size is fixed text, not measured: the method receives no length.
        Add(kind, code, tables ? "DATA_CIBLE[92160]" : "DATA_CIBLE none");
    }
    void WriteAfficher(int kind, int code, const std::uint8_t* screen, std::size_t size) override
    {
        Add(kind, code, screen ? "AFFICHER[" + std::to_string(size) + "]" : "AFFICHER none");
    }
    void WriteHeureDate(int kind, int code, const std::uint8_t* clock) override
    {
        // Reads 14 bytes, which gives 28 digits; a null clock leaves nothing after the equals
        // sign.
        Add(kind, code, "HEURE_DATE=" + Hex(clock, 14));
    }
    void WriteProgCarteFille(int kind, int code, const CarteFilleData*) override
    {
        Add(kind, code, "PROG_CARTE_FILLE");
    }
    void WriteZoneLabel(int kind, int code, const std::uint8_t*) override { Add(kind, code, "ZONE_LABEL"); }
    void WriteFoncMet(int kind, int code, const std::uint8_t* list, std::size_t size, bool olderGeneration) override
    {
        // The generation changes only the label; the bytes are written the same way.
        Add(kind, code, std::string(olderGeneration ? "FONC_MET_K3=" : "FONC_MET=") + Hex(list, size));
    }
    void WriteParam(int kind, int code, const std::uint8_t*, std::size_t size) override
    {
        // Only the size is recorded, so a test cannot see a change in the bytes here.
        Add(kind, code, "PARAM[" + std::to_string(size) + "]");
    }
    void WriteBinK7(int kind, int code, const std::uint8_t* bytes, std::uint32_t count) override
    {
        Add(kind, code, "BIN_K7=" + Hex(bytes, count));
    }
    void WriteInt(int kind, int code, std::int32_t value, const char* name) override
    {
        Add(kind, code, std::string(name) + "=" + std::to_string(value));
    }
    void WriteByte(int kind, int code, std::uint8_t value, const char* name) override
    {
        // to_string takes the byte as a number: 65 is recorded as "65", not as the letter A.
        Add(kind, code, std::string(name) + "=" + std::to_string(value));
    }
    void WriteBytes(int kind, int code, const std::uint8_t* data, std::size_t count, const char* name) override
    {
        Add(kind, code, std::string(name) + "=" + Hex(data, count));
    }
    // The value is not passed in, so the line has the same eight stars whatever its length.
    void WriteMasked(int kind, int code, const char* name) override { Add(kind, code, std::string(name) + "=********"); }
    void WriteDestChargeur(int kind, int code, std::uint8_t destination) override
    {
        Add(kind, code, "DEST_CHARGEUR=" + std::to_string(destination));
    }
    // The call brings no kind of its own; the line is recorded under kind 8.
    void WriteReport(int code) override { Add(8, code, "CMPT_RDU"); }
    // Returns the mode it replaces, so a caller can put it back: on a new unit SetCompareMode(0)
    // returns 1. The mode is held per unit and does not change what is recorded.
    int SetCompareMode(int on) override
    {
        const int previous = m_compare;
        m_compare = on;
        return previous;
    }

private:
    void Add(int kind, int code, const std::string& what)
    {
        m_lines.push_back(std::to_string(kind) + ":" + std::to_string(code) + ":" + what);
    }
    // References into the session, not copies: this is how the elements survive the unit.
    std::vector<std::string>& m_lines;
    std::vector<std::vector<std::uint8_t>>& m_images;
    std::vector<std::string>& m_descriptions;
    int m_compare = 1;
};

}  // namespace

IDllTraceUnit* RecordingTrace::OpenUnit(int channelAsked)
{
    channel = channelAsked;
    lines.push_back("open");
    return new RecordingUnit(lines, images, descriptions);
}

void RecordingTrace::CloseUnit(IDllTraceUnit* unit)
{
    // Noted for a null unit as well, where the delete does nothing.
    lines.push_back("close");
    delete unit;
}

// Since each line ends with a break, a search for "=1\n" finds the value 1 but not 12.
std::string RecordingTrace::Text() const
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}
