#include "DllFixture.h"

#include <QFile>

#include "LangTable.h"

QString FrenchTexts::LoadResString(uint32_t number)
{
    const char16_t* text = FindLangText(kBuiltinFrenchTexts, number);
    return text ? QString::fromUtf16(text) : QString();
}

int FrenchTexts::MessageBoxText(const QString& text, uint32_t boxType)
{
    return k52::platform::AppMessageBox(text, boxType);
}

DllTest::DllTest()
{
    dlltest::Reset();
    m_folder = m_dir.path() + u'/';
    SetBaseUserInteraction(&m_texts);
    m_scope = std::make_unique<k52::platform::MessageHostScope>(m_host);
}

DllTest::~DllTest()
{
    m_scope.reset();
    SetBaseUserInteraction(nullptr);
}

void DllTest::Install(const QString& file, const QString& as)
{
    const QString source = QStringLiteral(DLL_TEST_MODULE_DIR "/") + file;
    ASSERT_TRUE(QFile::copy(source, PathOf(as.isEmpty() ? file : as))) << source.toStdString();
}

void DllTest::InstallAll()
{
    for (const char* name : {K52_MODULE_INTERF, K52_MODULE_MODLOG, K52_MODULE_COMPILATEUR, K52_MODULE_MONITORING,
                             K52_MODULE_DECOMPILATEUR, K52_MODULE_FORMAT, K52_MODULE_CHARGEUR,
                             K52_MODULE_COMM_SERIAL, K52_MODULE_COMM_ETHERNET})
        Install(ModuleFile(name));
    for (int build = 0; build < kSimulatorBuildCount; ++build)
        Install(QStringLiteral(K52_MODULE_SIMU_PREFIX "%1" K52_MODULE_SUFFIX).arg(build));
}

void DllTest::Remove(const QString& file)
{
    ASSERT_TRUE(QFile::remove(PathOf(file)));
}

QStringList DllTest::Shown() const
{
    QStringList texts;
    for (const auto& box : m_host.shown())
        texts.append(box.text);
    return texts;
}

std::vector<std::string> DllTest::CallsOf(const std::string& prefix)
{
    std::vector<std::string> calls;
    for (const std::string& call : dlltest::Calls())
        if (call.starts_with(prefix))
            calls.push_back(call);
    return calls;
}
