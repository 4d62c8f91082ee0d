// Speed of the platform services that the program calls for every text and file:
// a text override is read from its ini file at every lookup, and stored names are
// found whatever their case.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/IniFile.h"
#include "platform/Path.h"
#include "platform/Registry.h"

#include <QSettings>

namespace fs = std::filesystem;
using namespace k52::platform;

namespace {

// A scratch folder holding a language override file of `texts` entries and a
// catalogue folder of 200 files.
class Fixture {
public:
    explicit Fixture(int texts)
    {
        std::string pattern = (fs::temp_directory_path() / "k52-bench-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        std::ofstream ini(folder_ / "Lang_1.ini", std::ios::binary);
        ini << "; overrides\r\n[CHAINES]\r\n";
        for (int i = 0; i < texts; ++i)
            ini << 30000 + i << "=Texte num\xE9ro " << i << " avec quelques mots\r\n";
        fs::create_directories(folder_ / "Catalogue");
        for (int i = 0; i < 200; ++i)
            std::ofstream(folder_ / "Catalogue" / ("K7DC" + std::to_string(i) + "_CTLG.TK7"));
    }
    ~Fixture() { fs::remove_all(folder_); }
    const fs::path& folder() const { return folder_; }

private:
    fs::path folder_;
};

void ReadOverrideText(benchmark::State& state)
{
    const int texts = static_cast<int>(state.range(0));
    const Fixture fixture(texts);
    const std::u16string key = u"3" + std::u16string(4, u'0');  // the first: the file is read whole anyway
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ReadProfileString(fixture.folder() / "Lang_1.ini", u"CHAINES", key, u"XXXXXXXXXX"));
}
BENCHMARK(ReadOverrideText)->Arg(100)->Arg(3000);

void FindStoredNameIgnoringCase(benchmark::State& state)
{
    const Fixture fixture(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(FindInFolder(fixture.folder(), "catalogue\\k7dc199_ctlg.tk7"));
}
BENCHMARK(FindStoredNameIgnoringCase);

// The settings an exit of the workshop writes (the layout of 8 bars, the
// recent files, the language): 69 writes, then the key's last object goes.
// "rewrites" counts the rewrites of the file per exit (aim: one); argument 1
// rewrites after every write, as each write once did (the anchor).
void SettingsWritesAtExit(benchmark::State& state)
{
    const Fixture fixture(0);
    Registry::SetBasePath(QString::fromStdString(fixture.folder().string()));
    int rewrites = 0;
    Registry::SetRewrite([&rewrites](QSettings& settings) {
        ++rewrites;
        settings.sync();
        return settings.status() == QSettings::NoError;
    });
    const bool eachWrite = state.range(0) != 0;
    int round = 0;
    for (auto _ : state) {
        Registry key(QStringLiteral("Halvorn"), QStringLiteral("Ostrane"), QStringLiteral("1.4"));
        const auto written = [&] {
            if (eachWrite)
                key.Flush();
        };
        ++round;
        for (int bar = 0; bar < 8; ++bar) {
            const QString group = QStringLiteral("DockStateK5-Bar%1").arg(bar);
            for (const char* name : {"BarID", "Bars", "Visible", "Floating", "Horz", "XPos", "YPos", "DockSide"}) {
                key.WriteInt(group, QString::fromLatin1(name), bar * 10 + round % 7);
                written();
            }
        }
        for (int i = 1; i <= 4; ++i) {
            key.WriteString(QStringLiteral("Recent File List"), QStringLiteral("File%1").arg(i), QStringLiteral("/p/projet%1-%2.pk7").arg(i).arg(round));
            written();
        }
        key.WriteString({}, QStringLiteral("Lang"), QString::number(round % 5));
        written();
    }
    state.counters["rewrites"] = benchmark::Counter(static_cast<double>(rewrites), benchmark::Counter::kAvgIterations);
    Registry::SetRewrite({});
    Registry::SetBasePath({});
}
BENCHMARK(SettingsWritesAtExit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
