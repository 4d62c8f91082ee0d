// Builds program tables for the compiler's tests: instance records of any
// block type, made from the models of the real K7dc41_ModLog.so as a block
// makes them, and links from an output or PS to an input.
#pragma once

#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "K52Entries.h"

namespace compiler_test {

// The type of the plain blocks of the order tests (the fixture registers its model).
inline constexpr std::uint16_t kPlainType = 1000;

// Pin kinds of a block made without a model.
struct SyntheticPins {
    std::vector<int> inputs;
    std::vector<int> outputs;
    std::vector<int> ps;
};

class ProgramBuilder {
public:
    explicit ProgramBuilder(K5DC41_MODELE_LOGIQUE_FN models) : models_(models), table_(std::make_unique<ProgramTable>()) {}
    ~ProgramBuilder()
    {
        for (BlockInstance* block : owned_)
            Free(block);
    }
    ProgramBuilder(const ProgramBuilder&) = delete;
    ProgramBuilder& operator=(const ProgramBuilder&) = delete;

    ProgramTable& table() { return *table_; }
    BlockInstance& block(int index) { return *owned_.at(static_cast<std::size_t>(index)); }
    int size() const { return static_cast<int>(owned_.size()); }

    // A block of a type the model library knows, with its PS values,
    // parameter cells and flag taken from the model as a block makes them;
    // answers its index, or -1 without a model.
    int Add(std::uint16_t type)
    {
        auto model = std::make_unique<BlockModelRecord>();
        if (!models_ || models_(kDc41GetModel, nullptr, &type, model.get()) != kDc41Ok)
            return -1;
        SyntheticPins pins;
        for (int i = 0; i < model->inputCount; ++i)
            pins.inputs.push_back(model->inputs[i].kind);
        for (int i = 0; i < model->outputCount; ++i)
            pins.outputs.push_back(model->outputs[i].kind);
        for (int i = 0; i < model->psCount; ++i)
            pins.ps.push_back(model->ps[i].kind);
        BlockInstance* block = Make(type, pins);
        // A pin whose model name begins with "INV" keeps a copy of it.
        for (int i = 0; i < model->inputCount; ++i)
            block->E_FCT[i].Nom = CopyIfReset(model->inputs[i].name);
        for (int i = 0; i < model->outputCount; ++i)
            block->S_FCT[i].Nom = CopyIfReset(model->outputs[i].name);
        for (int i = 0; i < model->psCount; ++i)
            block->PS_FCT[i].Cnx->ValInit = model->ps[i].defaultValue;
        SetParameterCount(*block, model->parameterCount);
        for (int i = 0; i < model->parameterCount; ++i) {
            block->P_FCT[i].Type = model->parameters[i].kind;
            block->P_FCT[i].Cnx->ValInit = model->parameters[i].defaultValue;
        }
        block->TypeDirective = model->instanceFlag;
        return Append(block);
    }

    // A block with the given pin kinds and no model (template blocks, types
    // the library does not know, graphs of plain blocks).
    int AddSynthetic(std::uint16_t type, const SyntheticPins& pins) { return Append(Make(type, pins)); }

    // A plain block with `inputs` bit inputs and one bit output.
    int AddPlain(int inputs = 4)
    {
        return AddSynthetic(kPlainType, SyntheticPins{std::vector<int>(static_cast<std::size_t>(inputs), kKindBit), {kKindBit}, {}});
    }

    // Gives a block `count` parameters (new cells zeroed, state "created").
    static void SetParameterCount(BlockInstance& block, int count)
    {
        block.Nb_p = static_cast<std::uint16_t>(count);
        for (int i = 0; i < count; ++i) {
            if (!block.P_FCT[i].Cnx) {
                block.P_FCT[i].Cnx = Zeroed<P_CNX>();
                block.P_FCT[i].Cnx->Etat = kCellStateCreated;
            }
        }
    }

    // Output `output` of `from` feeds input `input` of `to`.
    void Link(int from, int output, int to, int input)
    {
        S_CNX* record = block(from).S_FCT[output].Cnx;
        E_CNX* cell = block(to).E_FCT[input].Cnx;
        cell->SourceS = record;
        record->Dest[record->Nb_e++] = cell;
    }

    // PS `ps` of `from` feeds input `input` of `to`.
    void LinkPs(int from, int ps, int to, int input)
    {
        PS_CNX* record = block(from).PS_FCT[ps].Cnx;
        E_CNX* cell = block(to).E_FCT[input].Cnx;
        cell->SourcePs = record;
        record->Dest[record->Nb_e++] = cell;
    }

    // Takes a block out of the table (the records stay owned here).
    void RemoveFromTable(int index)
    {
        BlockInstance* target = owned_.at(static_cast<std::size_t>(index));
        int count = 0;
        while (count < kProgramTableSlots && table_->Instances[count])
            ++count;
        for (int slot = 0; slot < count; ++slot) {
            if (table_->Instances[slot] == target) {
                std::memmove(&table_->Instances[slot], &table_->Instances[slot + 1],
                             sizeof(BlockInstance*) * static_cast<std::size_t>(count - slot - 1));
                table_->Instances[count - 1] = nullptr;
                return;
            }
        }
    }

    // The order numbers of the blocks, in creation order.
    std::vector<int> Ranks()
    {
        std::vector<int> ranks;
        for (BlockInstance* block : owned_)
            ranks.push_back(block->Rang_gene);
        return ranks;
    }

private:
    static char* CopyIfReset(const char* name)
    {
        if (std::strncmp(name, "INV", 3) != 0)
            return nullptr;
        char* copy = static_cast<char*>(std::calloc(sizeof(BlockPinDescriptor::name), 1));
        std::strncpy(copy, name, sizeof(BlockPinDescriptor::name) - 1);
        return copy;
    }

    template <typename T>
    static T* Zeroed()
    {
        return static_cast<T*>(std::calloc(1, sizeof(T)));
    }

    BlockInstance* Make(std::uint16_t type, const SyntheticPins& pins)
    {
        auto* block = Zeroed<BlockInstance>();
        block->Id_IHM = static_cast<std::uint16_t>(owned_.size() + 1);
        block->NumGene = type;
        block->Nb_e = static_cast<std::uint8_t>(pins.inputs.size());
        block->Nb_s = static_cast<std::uint8_t>(pins.outputs.size());
        block->Nb_ps = static_cast<std::uint8_t>(pins.ps.size());
        for (std::size_t i = 0; i < pins.inputs.size(); ++i) {
            block->E_FCT[i].Type = pins.inputs[i];
            block->E_FCT[i].Cnx = Zeroed<E_CNX>();
        }
        for (std::size_t i = 0; i < pins.outputs.size(); ++i) {
            block->S_FCT[i].Type = pins.outputs[i];
            block->S_FCT[i].Cnx = Zeroed<S_CNX>();
            block->S_FCT[i].Cnx->Etat = kCellStateCreated;
        }
        for (std::size_t i = 0; i < pins.ps.size(); ++i) {
            block->PS_FCT[i].Type = pins.ps[i];
            block->PS_FCT[i].Cnx = Zeroed<PS_CNX>();
            block->PS_FCT[i].Cnx->Etat = kCellStateCreated;
        }
        return block;
    }

    int Append(BlockInstance* block)
    {
        const int index = static_cast<int>(owned_.size());
        owned_.push_back(block);
        table_->Instances[index] = block;
        return index;
    }

    static void Free(BlockInstance* block)
    {
        for (auto& entry : block->E_FCT) {
            std::free(entry.Nom);
            std::free(entry.Cnx);
        }
        for (auto& entry : block->S_FCT) {
            std::free(entry.Nom);
            std::free(entry.Cnx);
        }
        for (auto& entry : block->PS_FCT) {
            std::free(entry.Nom);
            std::free(entry.Cnx);
        }
        for (auto& entry : block->P_FCT)
            std::free(entry.Cnx);
        std::free(block);
    }

    K5DC41_MODELE_LOGIQUE_FN models_;
    std::unique_ptr<ProgramTable> table_;
    std::vector<BlockInstance*> owned_;
};

} // namespace compiler_test
