// An image-file export through the real loader and the real converter.
#include <fstream>
#include <iterator>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "LoaderFixture.h"

namespace {

class ImageExportTest : public ConverterLoaderTest {
protected:
    void SetUp() override
    {
        ConverterLoaderTest::SetUp();
        if (HasFatalFailure())
            return;
        bridge = std::make_unique<CDllK52DC46>();
        bridge->SetModules(&modules);
        ASSERT_EQ(bridge->Load(ProgramModule(K52_MODULE_CHARGEUR)), 1);
        bridge->SetConverter(&converter);
        bridge->BindSession(&session);
    }
};

TEST_F(ImageExportTest, ImageFileStartsWithItsSignature)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The export makes the folders it needs.
    const QString path = folder.filePath(QStringLiteral("export/app.bin"));
    std::int32_t result = -1;
    ASSERT_EQ(bridge->SaveToFile(kLoaderImageFile, path, &result, &device, 0), 1) << result;
    EXPECT_EQ(result, 0);

    std::ifstream file(path.toStdString(), std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(file), {});
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("K7-GPRS\0", 8));
}

// The file lands under the very name asked for, whatever its letters: an
// accented name, and one outside the Western code page.
TEST_F(ImageExportTest, TheFileTakesTheNameAskedForWhateverItsLetters)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const QString& name : {QStringLiteral("Essai \u00E9t\u00E9/app.bin"), QStringLiteral("\u041D\u0430\u0441\u043E\u0441.bin")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = folder.filePath(name);
        std::int32_t result = -1;
        ASSERT_EQ(bridge->SaveToFile(kLoaderImageFile, path, &result, &device, 0), 1) << result;
        EXPECT_TRUE(QFileInfo(path).isFile());
    }
    // Nothing else was written beside them.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2);
}

}  // namespace
