// A macro wizard's body ("data.dat" of its folder in the library): counted
// and then made into a block as the palette does, every loaded object
// disposed of again.
#include "FuzzDocHosts.h"

#include "fct/FctWizard.h"

#include <QDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString folder = [] {
        fuzz::InstallDocumentHosts();
        const QString path = fuzz::Folder().filePath(QStringLiteral("K7WizardFUZZ"));
        QDir().mkpath(path);
        return path;
    }();
    fuzz::WriteInput(QStringLiteral("K7WizardFUZZ/data.dat"), reinterpret_cast<const char*>(data), size);
    CFctWizardMacro wizard(1001);
    wizard.LoadFromFolder(folder);
    wizard.CountBlocks();
    if (CBaseObjet* graphic = wizard.CreateBlock())
        DisposeBlockGraphic(graphic);
    return 0;
}
