// The command line end to end: the built program run as a user runs it.

#include "cli/polecenia.hpp"
#include "tests/kraj_z_cenami.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <map>
#include <sstream>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace {

struct Wynik {
    int kod = -1;
    std::string out, err;
};

std::string Czytaj(const std::string& plik) {
    std::string tekst;
    if (FILE* f = std::fopen(plik.c_str(), "rb")) {
        std::array<char, 4096> bufor{};
        std::size_t n = 0;
        while ((n = std::fread(bufor.data(), 1, bufor.size(), f)) > 0)
            tekst.append(bufor.data(), n);
        std::fclose(f);
    }
    return tekst;
}

#ifdef _WIN32
// The words of a command written as for the shell: split at spaces, '...' keeps spaces and is dropped.
std::vector<std::string> Slowa(const std::string& tekst) {
    std::vector<std::string> slowa;
    std::string slowo;
    bool jest = false, wCudzyslowie = false;
    for (const char c : tekst) {
        if (c == '\'') {
            wCudzyslowie = !wCudzyslowie;
            jest = true;
        } else if (c == ' ' && !wCudzyslowie) {
            if (jest)
                slowa.push_back(slowo);
            slowo.clear();
            jest = false;
        } else {
            slowo += c;
            jest = true;
        }
    }
    if (jest)
        slowa.push_back(slowo);
    return slowa;
}

// One argument of a Windows command line, quoted so that the C runtime's parsing gives it back as it is.
std::string Zacytuj(const std::string& slowo) {
    if (!slowo.empty() && slowo.find_first_of(" \t\"") == std::string::npos)
        return slowo;
    std::string wynik = "\"";
    std::size_t ukosniki = 0;
    for (const char c : slowo) {
        if (c == '\\') {
            ++ukosniki;
            continue;
        }
        wynik.append(c == '"' ? 2 * ukosniki + 1 : ukosniki, '\\');
        ukosniki = 0;
        wynik += c;
    }
    wynik.append(2 * ukosniki, '\\');
    return wynik + '"';
}

// zmowy-cli.exe beside this test program.
std::string SciezkaCli() {
    char sciezka[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(nullptr, sciezka, MAX_PATH);
    std::string s(sciezka, n);
    return s.substr(0, s.find_last_of("\\/") + 1) + "zmowy-cli.exe";
}

// The decimal separator of the user's settings set for the life of the object, as the region settings
// of the control panel set it, and the user's own put back at the end. A program started meanwhile reads
// it; so would any other, which is why the tests that use it run alone.
class SeparatorUzytkownika {
public:
    explicit SeparatorUzytkownika(const char* separator) {
        char bufor[16] = {};
        zachowany_ = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, bufor, sizeof bufor) > 1;
        poprzedni_ = bufor;
        EXPECT_TRUE(zachowany_ && SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator))
            << "cannot set the user's decimal separator (error " << GetLastError() << ")";
    }
    ~SeparatorUzytkownika() {
        if (zachowany_)
            SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, poprzedni_.c_str());
    }
    SeparatorUzytkownika(const SeparatorUzytkownika&) = delete;
    SeparatorUzytkownika& operator=(const SeparatorUzytkownika&) = delete;

private:
    std::string poprzedni_;
    bool zachowany_ = false;
};

HANDLE Plik(const std::string& nazwa, bool doZapisu) {
    SECURITY_ATTRIBUTES dziedziczony{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileA(nazwa.c_str(), doZapisu ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &dziedziczony,
                       doZapisu ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}
#endif

/// Runs zmowy-cli with the arguments (written as for the shell) under the given locale. Windows has no
/// locale per program: there the program is started directly, in the user's locale, and the locale
/// asked for is not used (see SeparatorUzytkownika).
Wynik Uruchom(const std::string& argumenty, [[maybe_unused]] const std::string& locale = "C") {
    // Each run its own files: CTest runs the tests of this program side by side.
    static int licznik = 0;
#ifdef _WIN32
    const std::string katalog = ::testing::TempDir() + "zmowy_cli_" + std::to_string(GetCurrentProcessId()) +
                                "_" + std::to_string(++licznik);
#else
    const std::string katalog =
        ::testing::TempDir() + "zmowy_cli_" + std::to_string(::getpid()) + "_" + std::to_string(++licznik);
#endif
    const std::string out = katalog + "_out.txt", err = katalog + "_err.txt";
    Wynik w;
#ifdef _WIN32
    std::string wiersz = Zacytuj(SciezkaCli());
    for (const auto& slowo : Slowa(argumenty))
        wiersz += ' ' + Zacytuj(slowo);
    HANDLE wejscie = Plik("NUL", false), wyjscie = Plik(out, true), bledy = Plik(err, true);
    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = wejscie;
    start.hStdOutput = wyjscie;
    start.hStdError = bledy;
    PROCESS_INFORMATION proces{};
    const bool ruszyl = CreateProcessA(nullptr, wiersz.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                       &start, &proces) != 0;
    CloseHandle(wejscie);
    CloseHandle(wyjscie);
    CloseHandle(bledy);
    if (ruszyl) {
        WaitForSingleObject(proces.hProcess, INFINITE);
        DWORD kod = 0;
        if (GetExitCodeProcess(proces.hProcess, &kod))
            w.kod = static_cast<int>(kod);
        CloseHandle(proces.hThread);
        CloseHandle(proces.hProcess);
    } else {
        ADD_FAILURE() << "cannot start " << wiersz << " (error " << GetLastError() << ")";
    }
#else
    const std::string polecenie =
        "LC_ALL=" + locale + " '" ZMOWY_CLI "' " + argumenty + " >'" + out + "' 2>'" + err + "' </dev/null";
    const int status = std::system(polecenie.c_str());
    w.kod = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    w.out = Czytaj(out);
    w.err = Czytaj(err);
    return w;
}

/// Runs a command with --json (placed right after the command's name) and parses its output.
nlohmann::json Json(const std::string& argumenty, const std::string& locale = "C") {
    const auto spacja = argumenty.find(' ');
    const auto w = Uruchom(argumenty.substr(0, spacja) + " --json" + argumenty.substr(spacja), locale);
    EXPECT_EQ(w.kod, 0) << argumenty << ": " << w.err;
    return nlohmann::json::parse(w.out);
}

} // namespace

TEST(cli, exact_texts_and_numbers) {
    const auto j = Json("exact 4 2 2");
    EXPECT_EQ(j["A"], 4);
    EXPECT_EQ(j["Omega"].get<double>(), 36.0);
    EXPECT_EQ(j["ZdarzenNaZero"].get<double>(), 6.0);
    EXPECT_EQ(j["probability"].get<double>(), 1.0 / 6.0);
    EXPECT_EQ(j["texts"]["Label8"], "36");
    EXPECT_EQ(j["texts"]["Label4"], "0.16666666666666");
    EXPECT_EQ(j["texts"]["Label5"], "2");
    EXPECT_EQ(j["texts"]["Label6"], "2");

    const auto d = Json("exact 9 3 3");
    EXPECT_EQ(d["LiczbaObszarowKonkurencyjnych"].get<double>(), 4.5);
    EXPECT_EQ(d["texts"]["Label6"], "4");
    EXPECT_EQ(d["texts"]["Label8"], "592704");
}

TEST(cli, decimal_comma_from_the_locale) {
#ifdef _WIN32
    const SeparatorUzytkownika przecinek(",");
    const auto j = Json("exact 4 2 2");
#else
    const auto j = Json("exact 4 2 2", "pl_PL.UTF-8");
    if (j["texts"]["Label4"] == "0.16666666666666")
        GTEST_SKIP() << "pl_PL.UTF-8 is not installed here";
#endif
    EXPECT_EQ(j["texts"]["Label4"], "0,16666666666666");
    EXPECT_EQ(j["probability"].get<double>(), 1.0 / 6.0); // JSON numbers keep "."
    const auto w = Uruchom("exact 4 2 2", "pl_PL.UTF-8");
    EXPECT_NE(w.out.find("Prawdopodobieństwo niewystąpienia kolizji wynosi: 0,16666666666666\n"),
              std::string::npos)
        << w.out;
}

TEST(cli, failures_and_usage_errors) {
    struct Przypadek {
        const char* argumenty;
        int kod;
        const char* err; // the start of stderr
    };
    const Przypadek tabela[] = {
        {"exact '12 ' 3 3", 1, "\"12 \" is an invalid integer\n"},
        {"exact 100 100 2", 1, "Floating point overflow\n"},
        {"exact 3 2 5", 1, "Invalid floating point operation\n"},
        {"exact 3 0 5", 1, "Invalid argument\n"},
        {"exact -- 9 -3 3", 1, "Liczba oferentów musi być liczbą od 0 do 2147483647"},
        {"simulate 9 3 3 0 --seed 1", 1, "Invalid floating point operation\n"},
        {"simulate 9 3 3 x --seed 1", 1, "\"x\" is an invalid integer\n"},
        {"simulate 3 2 5 10 --seed 1", 1, "Nie można wylosować prób"},
        {"simulate 10 5000 2 10", 1, "Maksymalna liczba kolizji (24995000) przekracza 10000000"},
        {"exact 1 2", 2, ""},
        {"simulate 9 3 3 10 --seed -1", 1, "Ziarno musi być liczbą od 0 do 4294967295; podano „-1”.\n"},
        {"frobnicate", 2, ""},
        {"", 2, ""},
    };
    for (const auto& p : tabela) {
        const auto w = Uruchom(p.argumenty);
        EXPECT_EQ(w.kod, p.kod) << p.argumenty << ": " << w.err;
        EXPECT_EQ(w.err.rfind(p.err, 0), 0u) << p.argumenty << ": " << w.err;
        EXPECT_EQ(w.out, "") << p.argumenty;
    }
    EXPECT_EQ(Uruchom("--help").kod, 0);
    const auto v = Uruchom("--version");
    EXPECT_EQ(v.kod, 0);
    EXPECT_NE(v.out.find("zmowy-cli "), std::string::npos);
}

TEST(cli, simulate_before_any_batch_semantics) {
    // Nothing confirmed meaningfully: no draw, every trial has 0 and 0.
    const auto j = Json("simulate 0 0 0 100");
    EXPECT_EQ(j["grid"].size(), 5u);
    EXPECT_EQ(j["grid"][0], (nlohmann::json{"", "0"}));
    EXPECT_EQ(j["grid"][1], (nlohmann::json{"liczba kolizji", "100"}));
    EXPECT_EQ(j["grid"][3][1], "1");
    EXPECT_EQ(j["texts"]["LabeledEdit5"], "0");
    EXPECT_EQ(j["texts"]["LabeledEdit7"], "[0 ; 0]");
    // A negative N runs nothing; the quotients are negative zeros.
    const auto n = Json("simulate -- 0 0 0 -5");
    EXPECT_EQ(n["N"], -5);
    EXPECT_EQ(n["grid"][3][1], "-0");
    EXPECT_EQ(n["texts"]["LabeledEdit6"], "0");
}

TEST(cli, simulate_is_reproducible_and_consistent) {
    const auto a = Json("simulate 9 3 3 1000 --seed 20261216");
    const auto b = Json("simulate '$9' 3 3 1000 --seed 20261216");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a["seed"], 20261216u);
    ASSERT_EQ(a["Kolizje"].size(), 10u);
    ASSERT_EQ(a["grid"][0].size(), 11u);
    long long suma = 0, wazona = 0;
    for (std::size_t i = 0; i < 10; ++i) {
        const long long t = a["Kolizje"][i].get<long long>();
        suma += t;
        wazona += static_cast<long long>(i) * t;
        EXPECT_EQ(a["grid"][1][i + 1], std::to_string(t));
        EXPECT_EQ(a["grid"][0][i + 1], std::to_string(i));
    }
    EXPECT_EQ(suma, 1000);
    EXPECT_EQ(a["SredniaKolizji"].get<double>(),
              static_cast<double>(static_cast<long double>(wazona) / 1000.0L));
    // A 3-by-3 market where every bidder takes every area: all trials alike.
    const auto c = Json("simulate 3 2 3 100 --seed 3");
    EXPECT_EQ(c["grid"][1], (nlohmann::json{"liczba kolizji", "0", "0", "0", "100"}));
    EXPECT_EQ(c["texts"]["LabeledEdit7"], "[3 ; 3]");
}

TEST(cli, simulate_where_the_exact_count_would_overflow) {
    // Omega = C(100, 2)^100 does not fit a double, but the batch needs only C(F, 2) * k = 9900.
    const auto j = Json("simulate 100 100 2 3 --seed 8");
    EXPECT_EQ(j["Kolizje"].size(), 9901u);
    EXPECT_EQ(j["grid"][4].size(), 9902u);
}

TEST(cli, exact_distribution_and_the_lower_tail_test) {
    // Two bidders with 2 of 4 areas each: they share 0, 1 or 2 areas with probabilities 1/6, 2/3, 1/6.
    const auto d = Json("distribution 4 2 2");
    ASSERT_EQ(d["collisions"].size(), 3u);
    EXPECT_NEAR(d["collisions"][0].get<double>(), 1.0 / 6, 1e-15);
    EXPECT_NEAR(d["collisions"][1].get<double>(), 2.0 / 3, 1e-15);
    EXPECT_NEAR(d["competitive"][2].get<double>(), 1.0 / 6, 1e-15);
    EXPECT_NEAR(d["mean_collisions"].get<double>(), 1.0, 1e-15);
    EXPECT_NEAR(d["var_collisions"].get<double>(), 1.0 / 3, 1e-15);
    EXPECT_NEAR(d["mean_competitive"].get<double>(), 1.0, 1e-15);
    EXPECT_EQ(Json("distribution 9 1 3")["competitive"], (nlohmann::json{1.0}));

    const auto t = Json("test 4 2 2 --collisions 0 --competitive 1");
    EXPECT_NEAR(t["p_collisions"].get<double>(), 1.0 / 6, 1e-15);
    EXPECT_NEAR(t["p_competitive"].get<double>(), 5.0 / 6, 1e-15);
    EXPECT_FALSE(t["text"].get<std::string>().empty());

    struct Przypadek {
        const char* argumenty;
        int kod;
    };
    const Przypadek bledy[] = {
        {"distribution 0 2 1", 1},        // no areas
        {"distribution 5 2 6", 1},        // more offers than areas
        {"distribution 1000 2000 30", 1}, // beyond the exact computation's budget
        {"test 4 2 2 --collisions x --competitive 1", 1},
        {"test 4 2 2 --collisions 1", 2},
        {"test 4 2 2 --collisions 0 --competitive -1", 1}, // refused as typed into the window
    };
    for (const auto& p : bledy) {
        const auto w = Uruchom(p.argumenty);
        EXPECT_EQ(w.kod, p.kod) << p.argumenty;
        EXPECT_FALSE(w.err.empty()) << p.argumenty;
        EXPECT_EQ(w.out, "") << p.argumenty;
    }
}

TEST(cli, markets_without_pairs_have_zero_moments_not_negative_zero) {
    // No bidder, one bidder, and bidders with no offers: nothing can collide, and every moment is a plain 0.
    for (const char* dane : {"5 0 2", "5 1 2", "5 4 0"}) {
        const auto j = Json(std::string("distribution ") + dane);
        for (const char* klucz :
             {"mean_collisions", "var_collisions", "mean_competitive", "var_competitive"}) {
            EXPECT_EQ(j[klucz].get<double>(), 0.0) << dane << " " << klucz;
            EXPECT_FALSE(std::signbit(j[klucz].get<double>())) << dane << " " << klucz;
        }
        const auto w = Uruchom(std::string("distribution ") + dane);
        EXPECT_EQ(w.kod, 0) << dane;
        EXPECT_EQ(w.out.find("-0"), std::string::npos) << dane << ":\n" << w.out;
        EXPECT_NE(w.out.find("Wartość oczekiwana liczby kolizji: 0\n"), std::string::npos) << w.out;
    }
}

namespace {

/// This process's number, for file names of its own.
unsigned long NumerProcesu() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(::getpid());
#endif
}

/// A data file of its own for one test, removed at the end.
class PlikDanych {
public:
    PlikDanych(const std::string& nazwa, const std::string& tresc)
        : sciezka_(::testing::TempDir() + std::to_string(NumerProcesu()) + "_" + nazwa) {
        if (FILE* f = std::fopen(sciezka_.c_str(), "wb")) {
            std::fwrite(tresc.data(), 1, tresc.size(), f);
            std::fclose(f);
        }
    }
    ~PlikDanych() { std::remove(sciezka_.c_str()); }
    const std::string& Sciezka() const { return sciezka_; }

private:
    std::string sciezka_;
};

// Windows-1250: "Łódź" is A3 F3 64 9F, "Gdańsk" has F1 for "ń"; ";" separators, no header.
const std::string kDlugi1250 = "Alfa;\xA3\xF3"
                               "d\x9F\r\nAlfa;Gda\xF1sk\r\nBeta;Radom\r\nGamma;Gda\xF1sk\r\n"
                               "Gamma;Radom\r\nBeta;Radom\r\n";

} // namespace

TEST(cli, an_empty_option_value_is_refused_never_taken_from_the_next_word) {
    const PlikDanych plik("pusta_wartosc.csv", kDlugi1250);
    const std::string dane = "'" + plik.Sciezka() + "'";
    struct Przypadek {
        std::string argumenty;
        int kod;
        const char* err; // the start of stderr; "" for a usage error, whose text is CLI11's
    };
    const char* const pusta = "\"\" is an invalid integer\n";
    const Przypadek tabela[] = {
        // The value that was taken from the next word is now a word too many, or is missing.
        {"test --collisions=1 --competitive= 0 4 2 2", 2, ""},
        {"simulate --json --seed= 5 9 3 3 10", 2, ""},
        {"exact --json= 4 2 2", 2, ""},
        {"exact 4 2 2 --json=", 2, ""},
        // Each option refuses "" as it refuses any other bad value.
        {"test --collisions=1 --competitive= 4 2 2", 1, pusta},
        {"test --json --collisions=1 --competitive= -- 4 2 2", 1, pusta},
        {"test --collisions= --competitive 1 -- 4 2 2", 1, pusta},
        {"test 4 2 2 --collisions 1 --competitive ''", 1, pusta},
        {"simulate --seed= 9 3 3 10", 1, pusta},
        {"simulate --seed= -- 9 3 3 10", 1, pusta},
        {"simulate 9 3 3 10 --seed ''", 1, pusta},
        {"simulate 9 3 3 ''", 1, pusta},
        {"analyze --seed= -- " + dane, 1, pusta},
        {"analyze " + dane + " --seed ''", 1, pusta},
        {"analyze " + dane + " --areas=", 1, pusta},
        {"analyze " + dane + " --trials=", 1, pusta},
        {"analyze " + dane + " --format=", 1, "Nieznana postać danych „”"},
        {"analyze " + dane + " --area-key=", 1, "Nieznany klucz obszaru „”"},
        {"analyze " + dane + " --burnin=", 1, pusta},
        {"analyze " + dane + " --thin ''", 1, pusta},
        {"analyze " + dane + " --null=", 2, ""},
        {"analyze " + dane + " --cpv-digits=", 2, ""},
        {"analyze " + dane + " --cpv-digits ''", 2, ""},
        {"analyze ''", 1, "Plik „”"},
    };
    for (const auto& p : tabela) {
        const auto w = Uruchom(p.argumenty);
        EXPECT_EQ(w.kod, p.kod) << p.argumenty << ": " << w.err;
        EXPECT_EQ(w.err.rfind(p.err, 0), 0u) << p.argumenty << ": " << w.err;
        EXPECT_EQ(w.out, "") << p.argumenty;
    }
    // A value after "=" is a value as before, and so is "=" itself; after "--" every word is a positional.
    EXPECT_EQ(Json("test --collisions=0 --competitive=1 4 2 2"),
              Json("test --collisions 0 --competitive 1 4 2 2"));
    EXPECT_EQ(Uruchom("simulate 9 3 3 10 --seed==").err, "\"=\" is an invalid integer\n");
}

TEST(cli, the_seed_reads_as_every_typed_number) {
    // Decimal with leading zeros (not C's octal), $/x/0x hexadecimal, & octal, % binary, up to 2^32 - 1.
    const auto dziesiec = Json("simulate 9 3 3 50 --seed 10");
    for (const char* ziarno : {"010", "'$A'", "0xa", "x0A", "'&12'", "%1010", "+10", "' 10'"})
        EXPECT_EQ(Json(std::string("simulate 9 3 3 50 --seed ") + ziarno), dziesiec) << ziarno;
    const auto najwieksze = Json("simulate 9 3 3 50 --seed 4294967295");
    EXPECT_EQ(najwieksze["seed"], 4294967295u);
    EXPECT_EQ(Json("simulate 9 3 3 50 --seed '$FFFFFFFF'"), najwieksze);
    for (const char* ziarno : {"-1", "4294967296", "'$100000000'", "'-$1'"}) {
        const std::string argumenty = std::string("simulate 9 3 3 50 --seed ") + ziarno;
        const auto w = Uruchom(argumenty);
        EXPECT_EQ(w.kod, 1) << argumenty;
        EXPECT_EQ(w.err.rfind("Ziarno musi być liczbą od 0 do 4294967295; podano „", 0), 0u)
            << argumenty << w.err;
    }
    // The analysis reads its seed by the same rule, and --help says what the seed may be.
    const PlikDanych plik("ziarno.csv", kDlugi1250);
    const std::string analyze = "analyze '" + plik.Sciezka() + "' --trials 500 --seed ";
    EXPECT_EQ(Json(analyze + "'$1F'"), Json(analyze + "31"));
    EXPECT_EQ(Json(analyze + "010")["mc"]["seed"], 10);
    for (const char* polecenie : {"simulate --help", "analyze --help"}) {
        const auto w = Uruchom(polecenie);
        EXPECT_NE(w.out.find("liczba od 0 do 4294967295 czytana jak A, F, k i N"), std::string::npos)
            << w.out;
    }
}

#ifndef _WIN32
namespace {

/// Where a run's stdout goes when writing to it fails.
enum class ZleWyjscie { PelnyDysk, ZamknietyPotok, Zamkniete };

/// Runs zmowy-cli (the arguments one word each) with stdout as `gdzie` and stderr into a file, SIGPIPE
/// ignored or at its default as the program inherits it; returns the exit code (-1 when ended by a
/// signal) and stderr.
Wynik UruchomZeZlymWyjsciem(const std::vector<std::string>& argumenty, ZleWyjscie gdzie,
                            bool ignoruj_sigpipe) {
    const std::string err =
        ::testing::TempDir() + "zmowy_cli_" + std::to_string(::getpid()) + "_zle_wyjscie.txt";
    std::vector<std::string> slowa{ZMOWY_CLI};
    slowa.insert(slowa.end(), argumenty.begin(), argumenty.end());
    std::vector<char*> argv;
    for (auto& slowo : slowa)
        argv.push_back(slowo.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t akcje;
    posix_spawn_file_actions_init(&akcje);
    int potok[2] = {-1, -1};
    if (gdzie == ZleWyjscie::PelnyDysk) {
        posix_spawn_file_actions_addopen(&akcje, 1, "/dev/full", O_WRONLY, 0);
    } else if (gdzie == ZleWyjscie::ZamknietyPotok) {
        // The reading end is closed before the program starts: every write to the pipe fails.
        EXPECT_EQ(::pipe(potok), 0);
        ::close(potok[0]);
        posix_spawn_file_actions_adddup2(&akcje, potok[1], 1);
        posix_spawn_file_actions_addclose(&akcje, potok[1]);
    } else {
        posix_spawn_file_actions_addclose(&akcje, 1);
    }
    posix_spawn_file_actions_addopen(&akcje, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t atrybuty;
    posix_spawnattr_init(&atrybuty);
    sigset_t domyslne;
    sigemptyset(&domyslne);
    sigaddset(&domyslne, SIGPIPE);
    posix_spawnattr_setsigdefault(&atrybuty, &domyslne);
    posix_spawnattr_setflags(&atrybuty, ignoruj_sigpipe ? 0 : POSIX_SPAWN_SETSIGDEF);
    // An ignored signal stays ignored across exec.
    const auto poprzedni = std::signal(SIGPIPE, ignoruj_sigpipe ? SIG_IGN : SIG_DFL);
    pid_t pid = -1;
    const int uruchomiony = posix_spawn(&pid, ZMOWY_CLI, &akcje, &atrybuty, argv.data(), environ);
    std::signal(SIGPIPE, poprzedni);
    posix_spawn_file_actions_destroy(&akcje);
    posix_spawnattr_destroy(&atrybuty);
    if (potok[1] >= 0)
        ::close(potok[1]);
    Wynik w;
    EXPECT_EQ(uruchomiony, 0);
    int status = 0;
    if (uruchomiony == 0 && ::waitpid(pid, &status, 0) == pid)
        w.kod = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    w.err = Czytaj(err);
    std::remove(err.c_str());
    return w;
}

/// How a run that was sent signals ended: its exit code, or the signal that ended it, and its output.
struct Przerwany {
    int kod = -1;
    int sygnal = 0;
    std::string out, err;
};

/// Whether the process has its own handlers for SIGINT and SIGTERM yet (the "SigCgt" mask of Linux).
bool PrzechwytujeStop(pid_t pid) {
    std::string status = Czytaj("/proc/" + std::to_string(pid) + "/status");
    const auto gdzie = status.find("SigCgt:");
    if (gdzie == std::string::npos)
        return false;
    const unsigned long long maska = std::strtoull(status.c_str() + gdzie + 7, nullptr, 16);
    const unsigned long long potrzebne = (1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1));
    return (maska & potrzebne) == potrzebne;
}

/// Starts zmowy-cli (the signals at their default actions, whatever this process has), waits until it
/// has taken over SIGINT and SIGTERM and then `zwloka_ms` more, sends it the signals one after the other
/// and waits for its end.
Przerwany UruchomIPrzerwij(const std::vector<std::string>& argumenty, const std::vector<int>& sygnaly,
                           int zwloka_ms = 0) {
    const std::string katalog = ::testing::TempDir() + "zmowy_cli_" + std::to_string(::getpid()) + "_stop";
    const std::string out = katalog + "_out.txt", err = katalog + "_err.txt";
    std::vector<std::string> slowa{ZMOWY_CLI};
    slowa.insert(slowa.end(), argumenty.begin(), argumenty.end());
    std::vector<char*> argv;
    for (auto& slowo : slowa)
        argv.push_back(slowo.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t akcje;
    posix_spawn_file_actions_init(&akcje);
    posix_spawn_file_actions_addopen(&akcje, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&akcje, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&akcje, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t atrybuty;
    posix_spawnattr_init(&atrybuty);
    sigset_t domyslne;
    sigemptyset(&domyslne);
    for (const int s : {SIGINT, SIGTERM, SIGPIPE})
        sigaddset(&domyslne, s);
    posix_spawnattr_setsigdefault(&atrybuty, &domyslne);
    posix_spawnattr_setflags(&atrybuty, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int uruchomiony = posix_spawn(&pid, ZMOWY_CLI, &akcje, &atrybuty, argv.data(), environ);
    posix_spawn_file_actions_destroy(&akcje);
    posix_spawnattr_destroy(&atrybuty);
    Przerwany w;
    EXPECT_EQ(uruchomiony, 0);
    if (uruchomiony != 0)
        return w;
    for (int i = 0; i < 2000 && !PrzechwytujeStop(pid); ++i)
        ::usleep(5000);
    EXPECT_TRUE(PrzechwytujeStop(pid)) << "no handlers after 10 s";
    if (zwloka_ms > 0)
        ::usleep(static_cast<useconds_t>(zwloka_ms) * 1000);
    for (std::size_t i = 0; i < sygnaly.size(); ++i) {
        if (i > 0)
            ::usleep(200000); // the first handled before the next comes, which would merge with it pending
        ::kill(pid, sygnaly[i]);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid) {
        w.kod = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        w.sygnal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    w.out = Czytaj(out);
    w.err = Czytaj(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return w;
}

} // namespace

TEST(cli, a_failed_write_is_a_failure_with_a_message) {
    const PlikDanych plik("zapis.csv", kDlugi1250);
    const std::vector<std::vector<std::string>> polecenia = {
        {"exact", "--json", "4", "2", "2"},
        {"exact", "4", "2", "2"},
        {"simulate", "9", "3", "3", "100", "--seed", "1"},
        {"simulate", "--json", "9", "3", "3", "100", "--seed", "1"},
        {"distribution", "4", "2", "2"},
        {"test", "--json", "4", "2", "2", "--collisions", "0", "--competitive", "1"},
        {"analyze", plik.Sciezka(), "--trials", "100", "--seed", "1"},
        {"analyze", "--json", plik.Sciezka(), "--trials", "100", "--seed", "1"},
        {"--help"},
        {"--version"},
    };
    struct Przypadek {
        ZleWyjscie gdzie;
        bool ignoruj_sigpipe;
        const char* powod;
    };
    const Przypadek przypadki[] = {
        {ZleWyjscie::PelnyDysk, false, "brak miejsca na urządzeniu"},
        {ZleWyjscie::ZamknietyPotok, false, "odbiorca zamknął potok"},
        {ZleWyjscie::ZamknietyPotok, true, "odbiorca zamknął potok"},
        {ZleWyjscie::Zamkniete, false, "standardowe wyjście jest zamknięte"},
    };
    for (const auto& p : przypadki)
        for (const auto& argumenty : polecenia) {
            const auto w = UruchomZeZlymWyjsciem(argumenty, p.gdzie, p.ignoruj_sigpipe);
            const std::string opis = argumenty[0] + " " + argumenty.back() + " / " + p.powod;
            EXPECT_EQ(w.kod, 1) << opis << ": " << w.err;
            EXPECT_EQ(w.err,
                      std::string("Nie udało się zapisać wyniku na standardowe wyjście: ") + p.powod + ".\n")
                << opis;
        }
    // A run that fails keeps its own status and message; it wrote nothing to stdout.
    const auto w = UruchomZeZlymWyjsciem({"exact", "3", "2", "5"}, ZleWyjscie::PelnyDysk, false);
    EXPECT_EQ(w.kod, 1);
    EXPECT_EQ(w.err, "Invalid floating point operation\n");
}

TEST(cli, a_stopped_batch_prints_what_it_did_and_says_so) {
    // SIGTERM: the trials that ran, marked as stopped, the same numbers as a batch of that many trials.
    const auto t =
        UruchomIPrzerwij({"simulate", "--json", "100", "10", "5", "2000000000", "--seed", "1"}, {SIGTERM});
    EXPECT_EQ(t.kod, 128 + SIGTERM) << t.err;
    auto j = nlohmann::json::parse(t.out);
    EXPECT_EQ(j["stopped"], true);
    EXPECT_EQ(j["trials_requested"], 2000000000);
    const std::int64_t N = j["N"].get<std::int64_t>();
    ASSERT_GE(N, 1);
    ASSERT_LT(N, 2000000000);
    j.erase("stopped");
    j.erase("trials_requested");
    EXPECT_EQ(j, Json("simulate 100 10 5 " + std::to_string(N) + " --seed 1"));

    // Ctrl-C: the text says how many trials of how many ran.
    const auto c = UruchomIPrzerwij({"simulate", "100", "10", "5", "2000000000", "--seed", "1"}, {SIGINT});
    EXPECT_EQ(c.kod, 128 + SIGINT) << c.err;
    EXPECT_EQ(c.out.rfind("Losowanie przerwano po ", 0), 0u) << c.out.substr(0, 200);
    EXPECT_NE(c.out.find(" próbach z 2000000000 zamówionych; wyniki opisują tylko wykonane próby.\n"),
              std::string::npos);
    EXPECT_NE(c.out.find("95 % realizacja przedziału ufności"), std::string::npos);

    // The analysis's trials alike. The signal comes a second after the handlers, once the file is read
    // and the exact tails of its three bidders are done (a signal during them stops the run there,
    // below), while the trials run.
    const PlikDanych plik("stop.csv", kDlugi1250);
    const auto a = UruchomIPrzerwij(
        {"analyze", "--json", plik.Sciezka(), "--trials", "2000000000", "--seed", "1"}, {SIGINT}, 1000);
    ASSERT_EQ(a.err, "");
    EXPECT_EQ(a.kod, 128 + SIGINT) << a.err;
    const auto mc = nlohmann::json::parse(a.out)["mc"];
    EXPECT_EQ(mc["stopped"], true);
    EXPECT_EQ(mc["trials_requested"], 2000000000);
    EXPECT_LT(mc["trials"].get<std::int64_t>(), 2000000000);

    // A signal during the exact tails stops them: nothing is printed, and the status is the signal's. Here
    // 30 bidders of 10 areas each of 300, each sharing 4 areas with the next: 116 collisions, a tail that
    // takes the exact engine seconds.
    std::string rynek = "oferent;obszar\n";
    for (int i = 0; i < 30; ++i)
        for (int o = 0; o < 10; ++o)
            rynek.append("F")
                .append(std::to_string(i))
                .append(";O")
                .append(std::to_string(6 * i + o))
                .append("\n");
    const PlikDanych duzy("dokladny.csv", rynek);
    const auto e = UruchomIPrzerwij({"analyze", "--json", duzy.Sciezka(), "--areas", "300", "--null",
                                     "independent", "--trials", "1000", "--seed", "1"},
                                    {SIGTERM});
    EXPECT_EQ(e.kod, 128 + SIGTERM) << e.err;
    EXPECT_EQ(e.out, "");
    EXPECT_EQ(e.err, "Obliczenie dokładne przerwano.\n");

    // A second signal ends a batch at once, here in the middle of a trial of some 3 * 10^8 draws.
    const auto d = UruchomIPrzerwij({"simulate", "--seed", "1", "--", "10000000", "2", "10000000", "3"},
                                    {SIGTERM, SIGTERM});
    EXPECT_EQ(d.sygnal, SIGTERM) << d.kod << " " << d.err;
    EXPECT_EQ(d.out.size(), 0u);
}
#endif

TEST(cli, analyze_json_and_summary) {
    const PlikDanych plik("dlugi.csv", kDlugi1250);
    const auto j = Json("analyze '" + plik.Sciezka() + "' --areas 5 --trials 2000 --seed 9");
    EXPECT_EQ(j["A"], 5);
    EXPECT_EQ(j["F"], 3);
    EXPECT_EQ(j["bidders"], nlohmann::json({"Alfa", "Beta", "Gamma"}));
    EXPECT_EQ(j["areas"], nlohmann::json({"Łódź", "Gdańsk", "Radom"}));
    EXPECT_EQ(j["k"], nlohmann::json({2, 1, 2}));
    EXPECT_EQ(j["duplicates"], 1);
    EXPECT_EQ(j["encoding"], "Windows-1250");
    EXPECT_EQ(j["collisions"], 2);
    EXPECT_EQ(j["competitive"], 2);
    EXPECT_TRUE(j["exact"]["p_collisions"].is_number());
    EXPECT_EQ(j["mc"]["trials"], 2000);
    EXPECT_EQ(j["mc"]["seed"], 9);
    EXPECT_EQ(j["pairs"].size(), 3u);
    for (const char* klucz :
         {"a", "b", "k_a", "k_b", "shared", "expected", "p_low", "q_low", "p_high", "q_high"})
        EXPECT_TRUE(j["pairs"][0].contains(klucz)) << klucz;
    EXPECT_TRUE(j["warnings"].is_array());
    // The same seed, the same numbers.
    EXPECT_EQ(Json("analyze '" + plik.Sciezka() + "' --areas 5 --trials 2000 --seed 9"), j);
    EXPECT_EQ(j["mc"]["sequential"], false);
    EXPECT_EQ(j["fixed"]["stop_reason"], "requested");
    // Without --trials: the window's empty box, the sequential rule up to 100000; both exact tails are
    // there, so the trials stop at the first look, and the first trials are those of --trials 1000.
    const auto d = Json("analyze '" + plik.Sciezka() + "' --areas 5 --seed 9");
    EXPECT_EQ(d["mc"]["sequential"], true);
    EXPECT_EQ(d["mc"]["stop_reason"], "decided");
    EXPECT_EQ(d["mc"]["trials"], 1000);
    EXPECT_EQ(d["mc"]["trials_requested"], 100000);
    EXPECT_EQ(d["fixed"]["sequential"], true);
    const auto tysiac =
        Json("analyze '" + plik.Sciezka() + "' --areas 5 --seed 9 --null independent --trials 1000");
    EXPECT_EQ(d["mc"]["p_competitive"], tysiac["mc"]["p_competitive"]);
    EXPECT_EQ(d["mc"]["b_collisions"], tysiac["mc"]["b_collisions"]);

    const auto w = Uruchom("analyze '" + plik.Sciezka() + "' --trials 2000 --seed 9", "pl_PL.UTF-8");
    EXPECT_EQ(w.kod, 0) << w.err;
    EXPECT_NE(
        w.out.find("A = 3, F = 3; kolizje: 2; obszary konkurencyjne: 2; pary bez wspólnych obszarów (Z): "),
        std::string::npos)
        << w.out;
    EXPECT_NE(w.out.find("\nModel o stałych brzegach ("), std::string::npos);
    EXPECT_NE(w.out.find("P(liczba kolizji ≤ 2): dokładnie "), std::string::npos);
    EXPECT_NE(w.out.find("nie dowód zmowy"), std::string::npos);
    EXPECT_EQ(w.err, "") << "no progress when stderr is not a terminal";
}

TEST(cli, analyze_writes_the_case_report_or_says_why_not) {
    const PlikDanych plik("raport.csv", kDlugi1250);
    const std::string raport = ::testing::TempDir() + std::to_string(NumerProcesu()) + "_raport.pdf";
    std::remove(raport.c_str());
    const auto w =
        Uruchom("analyze '" + plik.Sciezka() + "' --trials 200 --seed 1 --report '" + raport + "'");
    std::string poczatek(5, '\0');
    if (FILE* f = std::fopen(raport.c_str(), "rb")) {
        poczatek.resize(std::fread(poczatek.data(), 1, poczatek.size(), f));
        std::fclose(f);
    } else {
        poczatek.clear();
    }
#ifdef ZMOWY_CLI_RAPORT
    EXPECT_EQ(w.kod, 0) << w.err;
    EXPECT_EQ(poczatek, "%PDF-");
    EXPECT_NE(w.out.find("A = 3, F = 3"), std::string::npos) << "the summary as without --report";
    // A folder that does not exist: the save's message, exit 1.
    const auto zly = Uruchom("analyze '" + plik.Sciezka() + "' --trials 200 --seed 1 --report '" +
                             ::testing::TempDir() + "nie/ma/takiego/r.pdf'");
    EXPECT_EQ(zly.kod, 1);
    EXPECT_NE(zly.err.find("Nie zapisano pliku „r.pdf”"), std::string::npos) << zly.err;
#else
    EXPECT_EQ(w.kod, 1);
    EXPECT_EQ(w.err, std::string(zmowy::cli::kBrakRaportu) + "\n");
    EXPECT_EQ(w.out, "") << "refused before the analysis";
    EXPECT_EQ(poczatek, "");
#endif
    std::remove(raport.c_str());
}

TEST(cli, analyze_a_refused_file_with_json_still_prints_an_object) {
    // Bidders without a region: the message on stderr, and on stdout what was read and the notes.
    const PlikDanych bez_regionu(
        "bez_regionu.json",
        R"({"releases": [{"ocid": "a", "tender": {"tenderers": [{"id": "A"}, {"id": "B"}]}}]})");
    const auto w = Uruchom("analyze --json '" + bez_regionu.Sciezka() + "' --area-key region --trials 10");
    EXPECT_EQ(w.kod, 1);
    EXPECT_NE(w.err.find("znaleziono 2 oferentów w 1 przetargu (2 ofert)"), std::string::npos) << w.err;
    const auto j = nlohmann::json::parse(w.out);
    EXPECT_EQ(j["error"].get<std::string>() + "\n", w.err);
    EXPECT_EQ(j["read"]["bidders"], 2);
    EXPECT_EQ(j["read"]["bids"], 2);
    EXPECT_EQ(j["warnings"], nlohmann::json({"Postępowania bez regionu zamawiającego (pominięte): 1."}));
    // Any other refusal of the file read: the same keys, nothing read.
    const PlikDanych zly("zly.csv", "Alfa;Kraków\nBeta\n");
    const auto z = Uruchom("analyze --json '" + zly.Sciezka() + "'");
    EXPECT_EQ(z.kod, 1);
    const auto jz = nlohmann::json::parse(z.out);
    EXPECT_EQ(jz["error"].get<std::string>() + "\n", z.err);
    EXPECT_TRUE(jz["read"].is_null());
    EXPECT_EQ(jz["warnings"], nlohmann::json::array());
    // A refused option is no read file: nothing on stdout, as before.
    EXPECT_EQ(Uruchom("analyze --json '" + bez_regionu.Sciezka() + "' --trials 0").out, "");
}

TEST(cli, analyze_a_bids_table_with_its_read_object_and_options) {
    const std::string katalog = ZMOWY_PRZYKLADY;
    const auto j = Json("analyze '" + katalog + "/przetargi_pl.csv' --trials 100 --seed 1");
    EXPECT_EQ(j["format"], "table");
    EXPECT_EQ(j["bids"], 35);
    EXPECT_EQ(j["read"]["bids"], 35);
    EXPECT_EQ(j["read"]["tenders"], 8);
    EXPECT_EQ(j["read"]["winners"], 7);
    EXPECT_EQ(j["read"]["tenders_without_winner"], 1);
    EXPECT_EQ(j["read"]["decimal_separator"], ",");
    EXPECT_EQ(j["read"]["currencies"], nlohmann::json({"PLN"}));
    EXPECT_EQ(j["read"]["columns"][0],
              nlohmann::json(
                  {{"key", "tender"}, {"header", "Numer postępowania"}, {"number", 1}, {"why", "nagłówek"}}));
    // The same tenders by buyer, by a column's header, and with the columns named.
    EXPECT_EQ(Json("analyze '" + katalog + "/przetargi_pl.csv' --trials 10 --area-key buyer")["A"], 3);
    EXPECT_EQ(Json("analyze '" + katalog + "/przetargi_pl.csv' --trials 10 --area-key CPV")["A"], 3);
    const auto k =
        Json("analyze '" + katalog +
             "/przetargi_pl.csv' --trials 10 --columns 'tender=1,bidder=Wykonawca,amount=Cena oferty'");
    EXPECT_EQ(k["read"]["columns"].size(), 3u);
    EXPECT_EQ(k["read"]["columns"][1]["why"], "--columns");
    EXPECT_EQ(k["read"]["has_winners"], false);
    // The summary says what was read before the results.
    const auto w = Uruchom("analyze '" + katalog + "/przetargi_pl.csv' --trials 10 --seed 1");
    EXPECT_NE(w.out.find("Odczytane oferty: 35; przetargi: 8;"), std::string::npos) << w.out;
    EXPECT_LT(w.out.find("Odczytane oferty"), w.out.find("A = 8"));
    // Refusals of the reader's options, and a table without bidders.
    EXPECT_EQ(Uruchom("analyze '" + katalog + "/przetargi_pl.csv' --decimal ';'")
                  .err.rfind("Separator dziesiętny", 0),
              0u);
    EXPECT_EQ(Uruchom("analyze '" + katalog + "/przetargi_pl.csv' --columns 'kwota=3'").kod, 1);
    const PlikDanych bez("bez.csv", "Tender,Bid_value,Winner\n1,10.5,1\n1,12,0\n");
    const auto b = Uruchom("analyze '" + bez.Sciezka() + "'");
    EXPECT_EQ(b.kod, 1);
    EXPECT_NE(b.err.find("bez kolumny oferenta"), std::string::npos) << b.err;
}

TEST(cli, analyze_ocds_reader_options) {
    // Two firms of one name told apart by their identifiers unless merged by name; a withdrawn bid left out
    // unless its status is asked for; a Latin-1 file read when its encoding is named.
    const PlikDanych plik(
        "opcje.json", "{\"releases\": ["
                      "{\"ocid\": \"a\", \"bids\": {\"details\": ["
                      "{\"tenderers\": [{\"id\": \"1\", \"name\": \"Compa\xf1\xed"
                      "a\"}]},"
                      "{\"tenderers\": [{\"id\": \"2\", \"name\": \"Beta\"}], \"status\": \"withdrawn\"}]}},"
                      "{\"ocid\": \"b\", \"tender\": {\"tenderers\": [{\"id\": \"3\", \"name\": "
                      "\"compa\xf1\xed"
                      "a\"}, {\"id\": \"2\", \"name\": \"Beta\"}]}}]}");
    const std::string analiza = "analyze '" + plik.Sciezka() + "' --trials 10 --seed 1 --encoding iso-8859-1";
    EXPECT_NE(Uruchom("analyze '" + plik.Sciezka() + "'").err.find("--encoding"), std::string::npos);
    const auto j = Json(analiza);
    EXPECT_EQ(j["bidders"], nlohmann::json({"Compañía", "compañía", "Beta"}));
    EXPECT_EQ(Json(analiza + " --merge-by name")["bidders"], nlohmann::json({"Compañía", "Beta"}));
    const auto wszystkie = Json(analiza + " --bid-status all");
    EXPECT_EQ(wszystkie["bidders"], nlohmann::json({"Compañía", "Beta", "compañía"}));
    EXPECT_EQ(wszystkie["k"], nlohmann::json({1, 2, 1}));
    EXPECT_EQ(Uruchom(analiza + " --merge-by nazwa").kod, 2);
}

TEST(cli, analyze_failures_and_usage_errors) {
    const PlikDanych plik("zly.csv", "Alfa;Kraków\nBeta\n");
    const PlikDanych dobry("dobry.csv", kDlugi1250);
    struct Przypadek {
        std::string argumenty;
        int kod;
        std::string poczatek_bledu; // "" when only the code matters
    };
    for (const auto& [argumenty, kod, poczatek] : std::vector<Przypadek>{
             {"analyze '" + plik.Sciezka() + "'", 1, "Plik „"},
             {"analyze /nie/ma/takiego.csv", 1, "Plik „takiego.csv”"},
             {"analyze '" + dobry.Sciezka() + "' --areas 2", 1, "Liczba obszarów A musi być liczbą od 3 do "},
             {"analyze '" + dobry.Sciezka() + "' --trials 0", 1, "Liczba prób N musi być liczbą od 1 do "},
             {"analyze '" + dobry.Sciezka() + "' --seed -5", 1, "Ziarno musi być liczbą od 0 do 4294967295"},
             {"analyze '" + dobry.Sciezka() + "' --format xml", 1, ""},
             {"analyze '" + dobry.Sciezka() + "' --area-key miasto", 1, ""},
             {"analyze", 2, ""},
             {"analyze '" + dobry.Sciezka() + "' --trails 5", 2, ""},
             {"analyze '" + dobry.Sciezka() + "' --cpv-digits x", 2, ""},
             {"analyze '" + dobry.Sciezka() + "' --burnin -1", 1,
              "Rozgrzewka łańcucha musi być liczbą wymian od 0 "},
             {"analyze '" + dobry.Sciezka() + "' --thin 0", 1,
              "Przerzedzenie łańcucha musi być liczbą wymian od 1 "},
             {"analyze '" + dobry.Sciezka() + "' --null none", 2, ""},
         }) {
        const auto w = Uruchom(argumenty);
        EXPECT_EQ(w.kod, kod) << argumenty << ": " << w.err;
        EXPECT_EQ(w.out, "") << argumenty;
        EXPECT_FALSE(w.err.empty()) << argumenty;
        EXPECT_EQ(w.err.rfind(poczatek, 0), 0u) << argumenty << ": " << w.err;
    }
}

TEST(cli, analyze_flags_the_planted_split_sample_and_not_the_random_one) {
    const std::string katalog = ZMOWY_PRZYKLADY;
    // The planted split uses 29 of its 30 CPV codes; the random market all of its 28 areas.
    const auto p = Json("analyze '" + katalog + "/podzial_dlugi.tsv' --areas 30 --trials 20000 --seed 1");
    const auto l = Json("analyze '" + katalog + "/losowy_dlugi.csv' --trials 20000 --seed 1");
    EXPECT_EQ(p["A"], 30);
    EXPECT_EQ(p["sha256"], "3f525434497fd9e856a3e4d4b8a4c809f27b219ecde3c13bdc50e2a7c746cb00"); // sha256sum's
    EXPECT_LT(p["exact"]["p_collisions"].get<double>(), 0.01);
    EXPECT_LT(p["mc"]["p_collisions_interval"][1].get<double>(), 0.01);
    EXPECT_GT(l["exact"]["p_collisions"].get<double>(), 0.05);
    EXPECT_GT(l["mc"]["p_collisions_interval"][0].get<double>(), 0.05);
    // The pairs that meet least often under the split are firms of different groups: they share nothing.
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(p["pairs"][i]["shared"], 0) << i;
    // The same market in all three forms gives the same counts.
    for (const auto& [plik, opcje] : std::vector<std::pair<std::string, std::string>>{
             {"podzial_macierz.csv", ""}, {"podzial.json", " --area-key cpv"}}) {
        const auto j =
            Json("analyze '" + katalog + "/" + plik + "'" + opcje + " --areas 30 --trials 100 --seed 1");
        EXPECT_EQ(j["collisions"], p["collisions"]) << plik;
        EXPECT_EQ(j["competitive"], p["competitive"]) << plik;
        EXPECT_EQ(j["exact"], p["exact"]) << plik;
    }
}

TEST(cli, analyze_null_models) {
    const std::string katalog = ZMOWY_PRZYKLADY;
    const std::string podzial =
        "analyze '" + katalog + "/podzial_dlugi.tsv' --areas 30 --trials 2000 --seed 1";
    const auto f = Json(podzial + " --null fixed --burnin 100 --thin 30");
    EXPECT_EQ(f["nulls"], nlohmann::json({"fixed"}));
    EXPECT_TRUE(f["mc"].is_null());
    EXPECT_TRUE(f["exact"].is_null());
    EXPECT_EQ(f["fixed"]["burnin"], 100);
    EXPECT_EQ(f["fixed"]["thin"], 30);
    EXPECT_EQ(f["fixed"]["trials"], 2000);
    EXPECT_EQ(f["fixed"]["seed"], 1);
    // The split keeps firms of different groups apart far more than tables with its margins do.
    EXPECT_LT(f["fixed"]["p_Z"].get<double>(), 0.01);
    EXPECT_LT(f["fixed"]["p_C_score"].get<double>(), 0.01);
    EXPECT_TRUE(f["pairs"][0].contains("p_low_fixed"));
    EXPECT_TRUE(f["pairs"][0].contains("q_high_fixed"));
    const auto n = Json(podzial + " --null independent");
    EXPECT_TRUE(n["fixed"].is_null());
    EXPECT_FALSE(n["pairs"][0].contains("q_low_fixed"));
    EXPECT_FALSE(n["pairs"][0].contains("p_high_fixed"));
    // Both by default, the independent results as with --null independent.
    const auto o = Json(podzial);
    EXPECT_EQ(o["nulls"], nlohmann::json({"independent", "fixed"}));
    EXPECT_EQ(o["mc"], n["mc"]);
    EXPECT_EQ(o["Z"], f["Z"]);

    // Towns that differ only in how many firms they draw: nothing unusual for tables with the same margins
    // (the independent bidders' alarm over the same kind of market is tested without the command line,
    // where the exact engine's budget can be kept small).
    const auto m = Json("analyze '" + katalog + "/oblegane_dlugi.csv' --null fixed --trials 2000 --seed 1");
    EXPECT_GT(m["fixed"]["p_Z"].get<double>(), 0.1);
    EXPECT_GT(m["fixed"]["p_C_score"].get<double>(), 0.1);
    for (const auto& para : m["pairs"])
        EXPECT_GE(para["q_low_fixed"].get<double>(), 0.05);
}

TEST(cli, negative_bidders_or_offers_refused_alike_by_every_command) {
    // Every command reads F and k as the window's confirmation does, so the refusal is one text.
    const char* polecenia[] = {"exact --", "simulate --seed 1 --", "distribution --",
                               "test --collisions 0 --competitive 0 --"};
    struct Przypadek {
        const char* dane;
        const char* err;
    };
    const Przypadek dane[] = {
        {"9 -3 3", "Liczba oferentów musi być liczbą od 0 do 2147483647; podano -3.\n"},
        {"9 3 -1", "Liczba ofert składanych przez oferenta musi być liczbą od 0 do 2147483647; podano -1.\n"},
    };
    for (const char* polecenie : polecenia)
        for (const auto& d : dane) {
            std::string argumenty = std::string(polecenie) + " " + d.dane;
            if (argumenty.rfind("simulate", 0) == 0)
                argumenty += " 10";
            const auto w = Uruchom(argumenty);
            EXPECT_EQ(w.kod, 1) << argumenty;
            EXPECT_EQ(w.err, d.err) << argumenty;
            EXPECT_EQ(w.out, "") << argumenty;
        }
}

TEST(cli, test_answers_far_beyond_the_whole_distribution) {
    // No collision and no competitive area are one event: the bidders' areas are pairwise disjoint, with
    // probability prod_{i<F} C(A - i k, k) / C(A, k), each factor prod_{j<k} (A - i k - j) / (A - j).
    const auto t = Json("test 1000 100 5 --collisions 0 --competitive 0");
    long double p = 1.0L;
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 5; ++j)
            p *= static_cast<long double>(1000 - 5 * i - j) / static_cast<long double>(1000 - j);
    const double oczekiwane = static_cast<double>(p);
    EXPECT_NEAR(t["p_collisions"].get<double>(), oczekiwane, oczekiwane * 1e-12);
    EXPECT_EQ(t["p_competitive"], t["p_collisions"]);
}

TEST(cli, test_beyond_the_budget_gives_the_weighted_estimate) {
    // The collision tail of t = 200 needs more histograms than the default budget takes; c = 5 is exact.
    const std::string rynek = "test 1000 100 5 --collisions 200 --competitive 5";
    const auto tekst = Uruchom(rynek + " --draws 1000");
    ASSERT_EQ(tekst.kod, 0) << tekst.err;
    EXPECT_EQ(tekst.err, "");
    EXPECT_EQ(tekst.out.rfind("P(liczba kolizji ≤ 200) = ≈ ", 0), 0u) << tekst.out;
    EXPECT_NE(tekst.out.find("szacunek z losowania ważonego"), std::string::npos);
    EXPECT_NE(tekst.out.find("1\u00A0000 losowań"), std::string::npos) << tekst.out; // counts in groups
    EXPECT_NE(tekst.out.find("ziarno 5489."), std::string::npos) << tekst.out;
    EXPECT_NE(tekst.out.find("Dokładnego rozkładu liczby kolizji dla A = 1000, F = 100, k = 5 nie da się "
                             "policzyć w granicach limitu obliczeń"),
              std::string::npos)
        << tekst.out;

    const auto j = Json(rynek + " --draws 1000");
    EXPECT_EQ(j["exact"], false);
    EXPECT_TRUE(j["p_collisions"].is_null());
    // The exact tail is the one the exact engine gives alone.
    EXPECT_EQ(j["p_competitive"], Json("test 1000 100 5 --collisions 0 --competitive 5")["p_competitive"]);
    const auto& is = j["is"];
    EXPECT_EQ(is["method"], "importance sampling");
    EXPECT_EQ(is["draws_requested"], 1000);
    EXPECT_EQ(is["seed"], 5489);
    EXPECT_EQ(is["draws_collisions"], 1000);
    const double p = is["p_collisions"].get<double>();
    EXPECT_GT(p, 0.9);
    EXPECT_LE(p, 1.0);
    EXPECT_LE(is["p_collisions_interval"][0].get<double>(), p);
    EXPECT_TRUE(is["p_competitive"].is_null());
    EXPECT_TRUE(is["draws_competitive"].is_null());
    EXPECT_EQ(j["refusal"].get<std::string>().rfind("Dokładnego rozkładu liczby kolizji", 0), 0u);
    EXPECT_EQ(j["text"].get<std::string>().substr(0, 20), tekst.out.substr(tekst.out.find("Jeśli"), 20));
    // The seed given is the seed used, and the default is the window's.
    EXPECT_EQ(Json(rynek + " --draws 1000 --seed 5489"), j);
    EXPECT_EQ(Json(rynek + " --draws 1000 --seed 0x10")["is"]["seed"], 16);

    // Within the budget the answer says it is exact and carries no estimate.
    const auto d = Json("test 4 2 2 --collisions 0 --competitive 1 --draws 5");
    EXPECT_EQ(d["exact"], true);
    EXPECT_TRUE(d["is"].is_null());
    EXPECT_TRUE(d["refusal"].is_null());
}

TEST(cli, test_refuses_a_number_of_draws_out_of_range) {
    struct Przypadek {
        const char* argumenty;
        const char* err;
    };
    const std::string zakres =
        "Liczba losowań ważonych (--draws) musi być liczbą od 1 do 2147483647; podano ";
    const Przypadek tabela[] = {
        {"--draws 0", "0.\n"},  {"--draws=-3", "-3.\n"}, {"--draws 2147483648", nullptr},
        {"--draws x", nullptr}, {"--seed -1", nullptr},
    };
    for (const auto& p : tabela) {
        // Refused before any work, also where the exact engine needs no draws.
        const std::string argumenty = std::string("test 4 2 2 --collisions 0 --competitive 1 ") + p.argumenty;
        const auto w = Uruchom(argumenty);
        EXPECT_EQ(w.kod, 1) << argumenty;
        EXPECT_EQ(w.out, "") << argumenty;
        if (p.err)
            EXPECT_EQ(w.err, zakres + p.err) << argumenty;
        else
            EXPECT_FALSE(w.err.empty()) << argumenty;
    }
}

namespace {

/// Tenders of a small market, Polish headers: the first ten cluster their cover bids within 1 % above the
/// winner (labelled 1), the next twenty spread some 10-40 % (labelled 0); one tender has a single bid and
/// one a bid without an amount.
std::string PlikCen() {
    std::ostringstream s;
    s << "przetarg;oferent;kwota;zwycięzca;etykieta\n";
    for (int t = 0; t < 30; ++t) {
        const bool zmowa = t < 10;
        for (int i = 0; i < 5; ++i) {
            const double kwota = zmowa ? 1000 + 2 * i + (t % 3) + (i == 0 ? 0 : 40)
                                       : 1000 * (1 + 0.1 * i * (1 + (t * 7 + i * 3) % 4) / 2.0);
            s << 'P' << t << ";F" << (t + i) % 9 << ';' << kwota << ';' << (i == 0) << ';' << zmowa << '\n';
        }
    }
    s << "Jedna;F1;1000;1;0\nPusta;F1;;0;0\nPusta;F2;1200;1;0\n";
    return s.str();
}

} // namespace

TEST(cli, screen_json_and_summary) {
    const PlikDanych plik("ceny.csv", PlikCen());
    const auto j = Json("screen '" + plik.Sciezka() + "'");
    ASSERT_EQ(j["tenders"].size(), 32u);
    EXPECT_EQ(j["read"][0]["bids"], 153);
    EXPECT_EQ(j["read"][0]["bids_without_amount"], 1);
    EXPECT_TRUE(j["learn"].is_null());
    EXPECT_FALSE(j["warnings"].empty());
    std::map<std::string, nlohmann::json> t;
    for (const auto& p : j["tenders"])
        t[p["tender"]] = p;
    for (const char* klucz : {"tender", "bids", "winner", "CV", "SPD", "DIFFP", "RD", "RDNOR", "RDALT",
                              "SKEW", "KURT", "KS", "winner_over_estimate", "lowest_won", "score", "reasons"})
        EXPECT_TRUE(t["P0"].contains(klucz)) << klucz;
    EXPECT_EQ(t["P0"]["winner"], "F0");
    EXPECT_EQ(t["P0"]["lowest_won"], true);
    EXPECT_TRUE(t["P0"]["winner_over_estimate"].is_null());
    EXPECT_EQ(t["Jedna"]["no_screens"], "jedna oferta");
    EXPECT_EQ(t["Pusta"]["no_screens"], "oferta bez kwoty");
    for (const char* p : {"Jedna", "Pusta"}) {
        EXPECT_TRUE(t[p]["CV"].is_null()) << p;
        EXPECT_TRUE(t[p]["score"].is_null()) << p;
    }
    // The clustered tenders first.
    std::vector<std::pair<double, std::string>> ranking;
    for (const auto& [nazwa, p] : t)
        if (!p["score"].is_null())
            ranking.emplace_back(-p["score"].get<double>(), nazwa);
    std::sort(ranking.begin(), ranking.end());
    for (std::size_t r = 0; r < 10; ++r)
        EXPECT_LT(std::stoi(ranking[r].second.substr(1)), 10) << r << " " << ranking[r].second;

    const auto w = Uruchom("screen '" + plik.Sciezka() + "'", "pl_PL.UTF-8");
    EXPECT_EQ(w.kod, 0) << w.err;
    EXPECT_NE(w.out.find("Przetargi: 32, z ekranami cenowymi: 30."), std::string::npos) << w.out;
    EXPECT_NE(w.out.find("Bez ekranów (jedna oferta): 1."), std::string::npos) << w.out;
    EXPECT_NE(w.out.find("nie dowód zmowy"), std::string::npos);
    EXPECT_NE(w.out.find("oferty skupione"), std::string::npos);
}

TEST(cli, screen_gives_the_rings_of_firms) {
    const PlikDanych plik("ceny.csv", PlikCen());
    const auto j = Json("screen '" + plik.Sciezka() + "'");
    // Nine firms in 32 tenders: the pairs that met with both tails, wins and cover margins; the firms.
    ASSERT_FALSE(j["pairs"].empty());
    for (const char* klucz : {"a", "b", "shared", "expected", "p_low", "p_high", "q_high", "p_high_market",
                              "q_high_market", "wins_a", "wins_b", "cover_margin"})
        EXPECT_TRUE(j["pairs"][0].contains(klucz)) << klucz;
    // Both tails of one count: P(s <= x) + P(s >= x) = 1 + P(s = x), so their sum is above 1.
    for (const auto& p : j["pairs"])
        EXPECT_GE(p["p_low"].get<double>() + p["p_high"].get<double>(), 1 - 1e-12);
    ASSERT_EQ(j["firms"].size(), 9u);
    for (const char* klucz : {"bidder", "tenders", "wins", "group", "score", "reasons"})
        EXPECT_TRUE(j["firms"][0].contains(klucz)) << klucz;
    EXPECT_TRUE(j["rings"]["screens"].get<bool>());
    EXPECT_EQ(j["groups"].is_null(), !j["rings"]["groups_available"].get<bool>());
    const auto w = Uruchom("screen '" + plik.Sciezka() + "'", "pl_PL.UTF-8");
    EXPECT_NE(w.out.find("Pierścienie firm: pary firm, które złożyły oferty razem co najmniej raz: "),
              std::string::npos)
        << w.out;
    EXPECT_NE(w.out.find("Najbardziej podejrzane firmy:"), std::string::npos);
}

TEST(cli, analyze_json_adds_the_rings_where_the_file_has_prices_and_winners) {
    // The same who-bid-where with and without the amounts and winners: the analysis's keys alike, and
    // with them the pairs' wins and cover margins, the groups and the firms.
    std::string bez_cen = "przetarg;oferent;kwota\n";
    {
        std::istringstream wiersze(PlikCen());
        std::string w;
        std::getline(wiersze, w);
        while (std::getline(wiersze, w)) {
            const auto a = w.find(';'), b = w.find(';', a + 1);
            bez_cen += w.substr(0, b) + ";\n";
        }
    }
    const PlikDanych z("ceny.csv", PlikCen()), bez("bez_cen.csv", bez_cen);
    const std::string opcje = "' --trials 200 --seed 3 --null independent";
    const auto j = Json("analyze '" + z.Sciezka() + opcje);
    const auto j0 = Json("analyze '" + bez.Sciezka() + opcje);
    for (const char* klucz : {"A", "F", "bidders", "k", "collisions", "competitive", "Z", "exact", "mc"})
        EXPECT_EQ(j[klucz], j0[klucz]) << klucz;
    EXPECT_FALSE(j0.contains("firms"));
    EXPECT_FALSE(j0["pairs"][0].contains("wins_a"));
    ASSERT_EQ(j["pairs"].size(), j0["pairs"].size());
    for (std::size_t i = 0; i < j["pairs"].size(); ++i) {
        for (const auto& [klucz, wartosc] : j0["pairs"][i].items())
            EXPECT_EQ(j["pairs"][i][klucz], wartosc) << klucz;
        const auto& p = j["pairs"][i];
        EXPECT_LE(p["wins_a"].get<int>() + p["wins_b"].get<int>(), p["shared"].get<int>());
        EXPECT_TRUE(p.contains("cover_margin"));
    }
    EXPECT_EQ(j["firms"].size(), 9u);
    EXPECT_TRUE(j.contains("groups"));
    EXPECT_EQ(j["rings"]["screens"], false);
}

TEST(cli, screen_learns_with_labels_and_applies_the_model) {
    const PlikDanych plik("ceny_etykiety.csv", PlikCen());
    const std::string model = ::testing::TempDir() + std::to_string(NumerProcesu()) + "_model.json";
    const std::string argumenty = "screen '" + plik.Sciezka() + "' --label etykieta --folds 3 --seed 2";
#ifdef ZMOWY_CLI_UCZENIE
    const auto j = Json(argumenty + " --save-model '" + model + "'");
    EXPECT_EQ(j["learn"]["folds"], 3);
    EXPECT_EQ(j["learn"]["seed"], 2);
    EXPECT_EQ(j["learn"]["tenders"], 30);
    EXPECT_EQ(j["learn"]["positives"], 10);
    EXPECT_GT(j["learn"]["auc"].get<double>(), 0.9);
    for (const auto& p : j["tenders"]) {
        EXPECT_EQ(p["p_cv"].is_null(), p["score"].is_null()) << p["tender"];
        EXPECT_TRUE(p.contains("label"));
    }
    EXPECT_EQ(Json(argumenty), j) << "the same seed, the same folds and probabilities";
    const auto m = Json("screen '" + plik.Sciezka() + "' --model '" + model + "'");
    EXPECT_TRUE(m["learn"].is_null());
    EXPECT_TRUE(m["tenders"][0]["p_model"].is_number());
    EXPECT_GT(m["tenders"][0]["p_model"].get<double>(), m["tenders"][20]["p_model"].get<double>());
    std::remove(model.c_str());
#else
    const auto w = Uruchom(argumenty);
    EXPECT_EQ(w.kod, 1);
    EXPECT_NE(w.err.find("bez biblioteki XGBoost"), std::string::npos) << w.err;
#endif
}

TEST(cli, screen_writes_the_price_report_or_says_why_not) {
    const PlikDanych plik("ceny_raport.csv", PlikCen());
    const std::string raport = ::testing::TempDir() + std::to_string(NumerProcesu()) + "_ceny.pdf";
    const auto w = Uruchom("screen '" + plik.Sciezka() + "' --report '" + raport + "'");
#ifdef ZMOWY_CLI_RAPORT
    EXPECT_EQ(w.kod, 0) << w.err;
    EXPECT_EQ(Czytaj(raport).substr(0, 5), "%PDF-");
    std::remove(raport.c_str());
#else
    EXPECT_EQ(w.kod, 1);
    EXPECT_NE(w.err.find("nie zapisuje raportów PDF"), std::string::npos) << w.err;
#endif
}

TEST(cli, screen_refusals) {
    const PlikDanych plik("ceny_zle.csv", PlikCen());
    struct Przypadek {
        std::string argumenty, komunikat;
    };
    // A build without the learning refuses every option of it, saying so.
#ifdef ZMOWY_CLI_UCZENIE
    const auto Uczenie = [](const char* komunikat) { return std::string(komunikat); };
#else
    const auto Uczenie = [](const char*) { return std::string("bez biblioteki XGBoost"); };
#endif
    const std::vector<Przypadek> przypadki = {
        {"--columns tender=przetarg,amount=Brak", "„Brak”"},
        {"--label brak", Uczenie("„brak”")},
        {"--label etykieta --folds 1", Uczenie("od 2 do 100")},
        {"--save-model x.json", Uczenie("wymaga etykiet")},
    };
    for (const auto& c : przypadki) {
        const auto w = Uruchom("screen '" + plik.Sciezka() + "' " + c.argumenty);
        EXPECT_NE(w.kod, 0) << c.argumenty;
        EXPECT_NE(w.err.find(c.komunikat), std::string::npos) << c.argumenty << ": " << w.err;
    }
    const PlikDanych zla("ceny_zla_kwota.csv", "przetarg;kwota\nA;100\nA;sto\n");
    const auto w = Uruchom("screen '" + zla.Sciezka() + "'");
    EXPECT_EQ(w.kod, 1);
    EXPECT_NE(w.err.find("sto"), std::string::npos) << w.err;
}

namespace {

// Four regions: "Śląsk" split among its bidders (each keeps to its own two tenders), the others random,
// and "Lubusz" too small to be tested.
std::string KrajCsv() {
    std::string csv = "Numer postępowania;Wykonawca;Województwo\n";
    std::mt19937 los(4);
    const auto rynek = [&](const std::string& region, int firmy, int przetargi, bool podzial) {
        for (int f = 0; f < firmy; ++f) {
            std::vector<int> t(static_cast<std::size_t>(przetargi));
            std::iota(t.begin(), t.end(), 0);
            if (podzial)
                t = {2 * f, 2 * f + 1};
            else {
                std::shuffle(t.begin(), t.end(), los);
                t.resize(4);
            }
            for (const int i : t)
                csv += region + "-" + std::to_string(i) + ";" + region + " firma " + std::to_string(f) + ";" +
                       region + "\n";
        }
    };
    rynek("Mazowsze", 8, 10, false);
    rynek("Śląsk", 8, 16, true);
    rynek("Pomorze", 7, 9, false);
    rynek("Lubusz", 2, 4, false);
    return csv;
}

} // namespace

TEST(cli, analyze_market_ranks_every_market_the_same_on_any_threads) {
    const PlikDanych plik("kraj.csv", KrajCsv());
    const std::string polecenie = "analyze '" + plik.Sciezka() + "' --market region --trials 500 --seed 3";
    const auto j = Json(polecenie + " --threads 1");
    ASSERT_EQ(j["markets"].size(), 4u) << j.dump();
    EXPECT_EQ(j["markets"][0]["market"], "Śląsk");
    EXPECT_EQ(j["markets"][0]["rank"], 1);
    EXPECT_LT(j["markets"][0]["q"].get<double>(), 0.05);
    EXPECT_EQ(j["markets"][0]["analysis"]["F"], 8);
    EXPECT_EQ(j["markets"][3]["market"], "Lubusz");
    EXPECT_EQ(j["markets"][3]["tested"], false);
    EXPECT_TRUE(j["markets"][3]["analysis"].is_null());
    EXPECT_EQ(j["stopped"], false);
    EXPECT_EQ(Json(polecenie + " --threads 4"), j);

    // One line a market as it finishes, then the summary.
    const auto w = Uruchom(polecenie + " --json-lines");
    ASSERT_EQ(w.kod, 0) << w.err;
    std::vector<nlohmann::json> linie;
    std::size_t poczatek = 0;
    for (auto koniec = w.out.find('\n'); koniec != std::string::npos; koniec = w.out.find('\n', poczatek)) {
        linie.push_back(nlohmann::json::parse(w.out.substr(poczatek, koniec - poczatek)));
        poczatek = koniec + 1;
    }
    ASSERT_EQ(linie.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(linie[i].contains("analysis"));
    EXPECT_EQ(linie[4]["summary"], true);
    EXPECT_EQ(linie[4]["markets_done"], 4);
    EXPECT_EQ(linie[4]["ranking"][0]["market"], "Śląsk");

    const auto tekst = Uruchom(polecenie, "pl_PL.UTF-8");
    EXPECT_EQ(tekst.kod, 0) << tekst.err;
    EXPECT_NE(tekst.out.find("Rynki: 4 (przetestowane: 3; za małe lub bez oferentów: 1)"), std::string::npos)
        << tekst.out;
    EXPECT_NE(tekst.out.find("1. Śląsk (oferenci: 8, przetargi: 16, oferty: 16) [do sprawdzenia]"),
              std::string::npos)
        << tekst.out;

#ifdef ZMOWY_CLI_RAPORT
    const std::string raport = ::testing::TempDir() + std::to_string(NumerProcesu()) + "_rynki.pdf";
    std::remove(raport.c_str());
    const auto r = Uruchom(polecenie + " --report '" + raport + "'");
    EXPECT_EQ(r.kod, 0) << r.err;
    EXPECT_EQ(Czytaj(raport).substr(0, 5), "%PDF-");
    std::remove(raport.c_str());
#endif
}

namespace {

// The country of kraj_z_cenami.hpp as a CSV: the ring in "Pomorze" beside eight other firms, twelve
// independent firms in "Mazowsze".
std::string CenyKrajuCsv() {
    std::string csv = "przetarg;oferent;kwota;zwycięzca;województwo\n";
    zmowy::testy::GenerujKrajZCenami(
        "Pomorze", 8, "Mazowsze", 12, [&](const std::string& region, int t, int firma, double kwota, bool z) {
            char k[32];
            std::snprintf(k, sizeof k, "%.2f", kwota);
            csv += region + "-" + std::to_string(t) + ";" + region + " firma " + std::to_string(firma) + ";" +
                   k + ";" + (z ? "1" : "0") + ";" + region + "\n";
        });
    return csv;
}

} // namespace

TEST(cli, screen_market_ranks_markets_with_their_prices_and_rings) {
    const PlikDanych plik("ceny_kraju.csv", CenyKrajuCsv());
    const std::string polecenie = "screen '" + plik.Sciezka() + "' --market region --trials 300";
    const auto j = Json(polecenie + " --threads 1");
    ASSERT_EQ(j["markets"].size(), 2u) << j.dump();
    EXPECT_EQ(j["markets"][0]["market"], "Pomorze");
    EXPECT_LT(j["markets"][0]["q"].get<double>(), 0.05);
    for (const auto& m : j["markets"]) {
        ASSERT_EQ(m["prices"]["tenders"].size(), m["tenders"].get<std::size_t>()) << m["market"];
        for (const auto& t : m["prices"]["tenders"]) {
            EXPECT_TRUE(t.contains("score") && t.contains("reasons") && t.contains("CV")) << t.dump();
        }
        EXPECT_EQ(m["rings"]["firms"].size(), 12u) << m["market"];
        EXPECT_TRUE(m["analysis"].is_object());
    }
    if (j["markets"][0]["rings"]["rings"]["groups_available"].get<bool>()) {
        // The ring's turns: its rotation test ranks with the market's other tests.
        const auto rotacja = [](const nlohmann::json& m) {
            for (const auto& s : m["signals"])
                if (s["test"] == "rotation")
                    return s["q"].get<double>();
            return 2.0;
        };
        EXPECT_LT(rotacja(j["markets"][0]), 0.05) << j["markets"][0]["signals"];
        EXPECT_GT(rotacja(j["markets"][1]), 0.05) << j["markets"][1]["signals"];
    }
    // The same to the last bit on three threads, and the same run as analyze --market with screen's seed.
    EXPECT_EQ(Json(polecenie + " --threads 3"), j);
    EXPECT_EQ(Json("analyze '" + plik.Sciezka() + "' --market region --trials 300 --seed 1"), j);

    const auto w = Uruchom(polecenie + " --json-lines");
    ASSERT_EQ(w.kod, 0) << w.err;
    std::size_t linie = 0, z_cenami = 0;
    std::size_t poczatek = 0;
    for (auto koniec = w.out.find('\n'); koniec != std::string::npos; koniec = w.out.find('\n', poczatek)) {
        const auto l = nlohmann::json::parse(w.out.substr(poczatek, koniec - poczatek));
        ++linie;
        z_cenami += l.contains("prices") && l["prices"]["tenders"].size() == l["tenders"].get<std::size_t>();
        poczatek = koniec + 1;
    }
    EXPECT_EQ(linie, 3u);
    EXPECT_EQ(z_cenami, 2u);

    const auto tekst = Uruchom(polecenie);
    EXPECT_EQ(tekst.kod, 0) << tekst.err;
    EXPECT_NE(tekst.out.find("\n   Ekrany cenowe: przetargi z ekranami: 60 z 60; "), std::string::npos)
        << tekst.out;
    EXPECT_NE(tekst.out.find("\n   Pierścienie firm: par spotykających się za często w swoim rynku"),
              std::string::npos)
        << tekst.out;

    struct Przypadek {
        std::string argumenty;
        int kod;
        const char* err;
    };
    const Przypadek tabela[] = {
        {"'" + plik.Sciezka() + "' --market region", 1,
         "Opcja --market dzieli na rynki oferty jednego pliku; podano plików: 2.\n"},
        {"--market region --label etykieta", 2, nullptr},
        {"--threads 2", 2, nullptr},
        {"--json-lines", 2, nullptr},
    };
    for (const auto& p : tabela) {
        const auto r = Uruchom("screen '" + plik.Sciezka() + "' " + p.argumenty);
        EXPECT_EQ(r.kod, p.kod) << p.argumenty << ": " << r.err;
        EXPECT_EQ(r.out, "") << p.argumenty;
        if (p.err) {
            EXPECT_EQ(r.err, p.err) << p.argumenty;
        }
    }
}

TEST(cli, analyze_market_refusals) {
    const PlikDanych plik("kraj.csv", KrajCsv());
    const std::string polecenie = "analyze '" + plik.Sciezka() + "' --trials 100 ";
    struct Przypadek {
        const char* argumenty;
        int kod;
        const char* err;
    };
    const Przypadek tabela[] = {
        {"--market region --threads 0", 1,
         "Liczba wątków musi należeć do przedziału od 1 do 1024; podano 0.\n"},
        {"--market cpv9", 1,
         "Liczba cyfr kodu CPV w kluczu rynku „cpv9” musi należeć do przedziału od 1 do 8.\n"},
        {"--market Rok", 1, "W pliku nie ma kolumny „Rok”, która miała wyznaczać rynki.\n"},
        {"--json-lines", 2, nullptr},
        {"--threads 2", 2, nullptr},
    };
    for (const auto& p : tabela) {
        const auto w = Uruchom(polecenie + p.argumenty);
        EXPECT_EQ(w.kod, p.kod) << p.argumenty << ": " << w.err;
        EXPECT_EQ(w.out, "") << p.argumenty;
        if (p.err) {
            EXPECT_EQ(w.err, p.err) << p.argumenty;
        }
    }
}
