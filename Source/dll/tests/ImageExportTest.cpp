// An image-file export through the real loader and the real converter.
#include <fstream>
#include <iterator>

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

}  // namespace
