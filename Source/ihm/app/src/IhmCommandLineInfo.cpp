#include "app/IhmCommandLineInfo.h"

#include <cstdio>
#include <memory>

#include <QCoreApplication>

#include "app/BaseRessources.h"
#include "app/PlatformServices.h"
#include "base/BaseUserInteraction.h"
#include "platform/MessageBox.h"
#include "platform/SystemLanguage.h"
#include "shell/FormatMessageText.h"
#include "shell/PathUtil.h"
#include "shell/ProgramFolders.h"

namespace {

// The value switches in the order of their checks, with their option text.
struct ValueSwitch {
    std::uint32_t code;
    std::size_t text;  // index in the five option texts
    const char* written;
};
constexpr std::array<ValueSwitch, 5> kValueSwitchOrder{{{CIhmCommandLineInfo::kSwitchA, 2, "-a"},
                                                        {CIhmCommandLineInfo::kSwitchF, 1, "-f"},
                                                        {CIhmCommandLineInfo::kSwitchG, 0, "-g"},
                                                        {CIhmCommandLineInfo::kSwitchO, 3, "-o"},
                                                        {CIhmCommandLineInfo::kSwitchS, 4, "-s"}}};

constexpr std::uint32_t kFirstHelpLine = 61010;
constexpr std::uint32_t kLastHelpLine = 61019;
constexpr std::uint32_t kHelpFolders = 61020;

}  // namespace

bool AsksForHelp(const QStringList& words)
{
    for (const QString& word : words) {
        if (word == QLatin1String("--help"))
            return true;
        if (word.size() > 1 && word.front() == u'-') {
            const QChar first = word.at(1);
            if (first == u'h' || first == u'H' || first == u'?')
                return true;
        }
    }
    return false;
}

QString CommandLineHelp(const std::function<QString(std::uint32_t)>& text, const QString& dataFolder)
{
    QString help;
    for (std::uint32_t number = kFirstHelpLine; number <= kLastHelpLine; ++number)
        help += text(number) + u'\n';
    return help + FormatMessageText(text(kHelpFolders), {dataFolder}) + u'\n';
}

std::function<QString(std::uint32_t)> StartupTexts()
{
    // The language the workshop's start-up will choose: the person's choice
    // stored in the settings key, else the session's; so a message said
    // before the window exists reads as those said after.
    struct StartupLanguage {
        explicit StartupLanguage(const QString& programFolder)
            : ressources(programFolder, PlatformProfileReader()),
              languages(ressources, PlatformLangModuleLoader(),
                        {[this] {
                             return ReadLanguageChoice(
                                 *OpenSettingsKey(ressources.GetCompanyName(), ressources.GetProductName()));
                         },
                         {}})
        {
            languages.InitSystemLanguage(k52::platform::SystemLanguage());
            languages.LanguageSetting(false);
            // Without its module, the program's own French texts.
            languages.LoadTextsModule();
        }
        CBaseRessources ressources;
        CLanguages languages;
    };
    auto language = std::make_shared<StartupLanguage>(GetExeDirectory());
    return [language](std::uint32_t number) { return language->ressources.LoadResString(number); };
}

void PrintCommandLineHelp()
{
    const QByteArray bytes = CommandLineHelp(StartupTexts(), GetUserDataFolder()).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

CIhmCommandLineInfo::CIhmCommandLineInfo(IhmCommandLineContext context) : m_context(std::move(context)) {}

::CommandLineInfo CIhmCommandLineInfo::Parse()
{
    QStringList words;
    if (m_context.words) {
        words = m_context.words();
    } else if (QCoreApplication::instance()) {
        words = QCoreApplication::arguments();
        if (!words.isEmpty())
            words.removeFirst();
    }
    ParseCommandLine(words);
    // A switch without its value is told once the whole line is read: C may
    // come before it or after it, and a batch compilation's messages go to
    // "Erreur.txt", never to a box that nobody is there to answer.
    if (m_info.batchOutput)
        k52::platform::SetBatchOutput(true);
    for (const QString& message : std::as_const(m_info.errors))
        k52::platform::AppMessageBox(message, k52::platform::kMbOk);
    // The automation service starts the program with "-Embedding"; "-Automation"
    // is the A switch here and never reaches the base.
    m_info.startedByCom = runEmbedded;
    m_info.unregister = shellCommand == ShellCommand::AppUnregister;
    return m_info;
}

bool CIhmCommandLineInfo::ProcessShellCommand()
{
    if (shellCommand != ShellCommand::FileOpen || fileName.isEmpty() || !m_context.openFile)
        return true;
    // A file that does not open leaves the workshop running without it.
    m_context.openFile(fileName);
    return true;
}

QString* CIhmCommandLineInfo::ValueOf(std::uint32_t code)
{
    if (!m_context.texts)
        return nullptr;
    for (const ValueSwitch& value : kValueSwitchOrder)
        if (value.code == code)
            return &(*m_context.texts)[value.text];
    return nullptr;
}

void CIhmCommandLineInfo::ParseSwitch(const QString& word)
{
    m_pending = 0;
    const QChar first = word.isEmpty() ? QChar() : word.front();
    const char lower = first.toLower().toLatin1();
    if (lower == 'c') {
        m_pending = kSwitchC;
    } else if (lower == 'w') {
        if (m_context.clipboardDump)
            *m_context.clipboardDump = true;
    } else if (lower == 'r') {
        if (m_context.executionOrder)
            *m_context.executionOrder = true;
    } else if (first == QLatin1Char('E') && word != QLatin1String("Embedding")) {
        if (m_context.setCatalogueAuthoring)
            m_context.setCatalogueAuthoring(true);
    } else if (word == QLatin1String("INSTRU")) {
        m_info.automationServer = true;
    } else if (lower == 'o') {
        m_pending = kSwitchO;
    } else if (lower == 's') {
        m_pending = kSwitchS;
    } else if (lower == 'g') {
        m_pending = kSwitchG;
    } else if (lower == 'f') {
        m_pending = kSwitchF;
    } else if (lower == 'a') {
        m_pending = kSwitchA;
    }
    m_given |= m_pending;
}

void CIhmCommandLineInfo::ParseParam(const QString& word, bool isSwitch, bool isLast)
{
    QString handed = word;
    if (isSwitch) {
        ParseSwitch(word);
    } else if (m_pending == kSwitchC) {
        // Compiled once the catalogues and block models exist (start-up's
        // later slot); messages go to "Erreur.txt" once the line is read.
        m_info.batchOutput = true;
        const QString path = IsAbsolutePath(word) ? word : m_context.dataFolder + word;
        m_info.compileProjects.append(path);
        handed = path;
    } else if (QString* value = ValueOf(m_pending)) {
        *value = word;
    }
    if (!isSwitch || isLast)
        CheckMissingValues();

    if (m_pending & kValueSwitches)
        return;
    if (!isSwitch) {
        const QString canonical = GetFullLongPath(handed);
        if (!canonical.isEmpty())
            handed = canonical;
    }
    HandOver(handed, isSwitch, isLast);
}

void CIhmCommandLineInfo::HandOver(const QString& word, bool isSwitch, bool isLast)
{
    k52::ui::CommandLineInfo::ParseParam(word, isSwitch, isLast);
}

void CIhmCommandLineInfo::CheckMissingValues()
{
    QString message;
    for (const ValueSwitch& value : kValueSwitchOrder) {
        const QString* text = ValueOf(value.code);
        if ((m_given & value.code) && text && text->isEmpty())
            message += FormatText(LoadShellString(kTextBadCommand), {QLatin1String(value.written), *text}) +
                       QLatin1Char('\n');
    }
    if (!message.isEmpty())
        m_info.errors.append(message);
}
