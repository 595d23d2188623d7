// Password-protected drawings: corpus drawings encrypted by the test-side encoder must read like the
// plain ones with the right password, and end in OdError (never garbage, never a crash) with a wrong
// or refused one, a damaged security section, or a failing cipher service.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ProtectedDrawingWriter.h"
#include "kit/DrawingSummary.h"
#include "kit/HostAppServices.h"
#include "kit/OdPortableCrypt.h"
#include "kit/OdServiceDictionary.h"
#include "kit/dwg/DwgReader.h"
#include "kit/dwg/Sections.h"

namespace {

// Encrypts corpus drawings in memory with the test-side writer and reads them back through a host
// that replays scripted passwords. The results are compared as drawing summaries, raw sections,
// error codes and prompt counts. One helper turns a thrown OdError into a result code, so most
// tests can check the outcome and the number of prompts side by side, for a plain read and for
// recovery. The fixture registers the DWG reader and loads one unencrypted 2018 drawing before
// each test, and skips the test when that drawing is absent.
const std::string kCorpus = QUILLON_CORPUS_DIR;

// A missing file and an empty one both give an empty vector, which the callers take as "corpus not
// available".
std::vector<uint8_t> slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return {};
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Answers the prompts from a list; false once the list is used up (or always the same answer).
class PasswordHost : public OdDbHostAppServices {
public:
    std::deque<OdString> answers;
    bool answerForever = false;
    OdString forever;
    // Counts each call, including the one that is refused: two wrong answers followed by an empty
    // list make 3.
    int prompts = 0;
    std::vector<std::string> names;
    bool askedForXref = false;
    bool getPassword(const OdString& dwgName, bool isXref, OdString& password) override {
        ++prompts;
        names.push_back(dwgName.toUtf8());
        askedForXref |= isXref;
        if (answerForever) {
            password = forever;
            return true;
        }
        // The refusal leaves the password argument untouched.
        if (answers.empty()) return false;
        password = answers.front();
        answers.pop_front();
        return true;
    }
};

std::string summary(const OdDbDatabasePtr& db) { return OdDrawingSummary::of(*db).toJson("x"); }

// Only the code of an OdError comes back; any other exception type escapes and fails the test. eOk
// means that nothing was thrown, since the database itself is not looked at.
OdResult readError(PasswordHost& host, const std::vector<uint8_t>& bytes, bool recover = false) {
    try {
        if (recover) {
            OdStreamBufPtr s(new OdMemoryStream(bytes, L"secret.dwg"));
            host.recoverFile(s);
        } else {
            host.readBuffer(bytes.data(), bytes.size(), L"secret.dwg");
        }
    } catch (const OdError& e) {
        return e.code();
    }
    return eOk;
}

class DwgPassword : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the first read, so that the DWG format is known to the reading
        // functions the tests call.
        odRegisterDwgReader();
        plain_ = slurp(kCorpus + "/dwg/example_2018.dwg");
        if (plain_.empty()) GTEST_SKIP() << "corpus not available";
    }
    std::vector<uint8_t> plain_;
};

// Each 2004-layout release, with the key lengths and checksum conventions a writer may use.
TEST_F(DwgPassword, RightPasswordReadsLikeThePlainDrawing) {
    struct Case { const char* file; uint32_t bits; bool sumPlain; } cases[] = {
        {"example_2004.dwg", 40, false}, {"example_2010.dwg", 40, true},  {"example_2013.dwg", 128, false},
        {"example_2018.dwg", 40, false}, {"sample_2018.dwg", 56, true},   {"2004/Line.dwg", 40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> plain = slurp(kCorpus + "/dwg/" + c.file);
        // The fixture only vouches for example_2018.dwg, so another absent file drops its own case
        // and the rest still run.
        if (plain.empty()) continue;
        dwgtest::ProtectOptions o;
        o.keyLength = c.bits;
        o.sumPlainPages = c.sumPlain;
        std::vector<uint8_t> prot = dwgtest::protectDrawing(plain, o);
        PasswordHost host;
        // A single answer: if it were not accepted, the next prompt would be refused and the read
        // would throw.
        host.answers = {o.password};
        OdDbDatabasePtr db = host.readBuffer(prot.data(), prot.size(), L"C:\\drawings\\secret.dwg");
        ASSERT_TRUE(db);
        // The plain copy is read through the same host before the prompts are counted, so the
        // count of 1 below also shows that an unprotected drawing asks for nothing.
        EXPECT_EQ(summary(db), summary(host.readBuffer(plain.data(), plain.size())));
        EXPECT_EQ(host.prompts, 1);
        ASSERT_EQ(host.names.size(), 1u);
        EXPECT_EQ(host.names[0], "C:\\drawings\\secret.dwg");
        EXPECT_FALSE(host.askedForXref);
    }
}

TEST_F(DwgPassword, DecryptedSectionsEqualThePlainOnes) {
    std::vector<uint8_t> prot = dwgtest::protectDrawing(plain_);
    dwg::ProblemReporter strict(dwg::ReadMode::Strict, {});
    dwg::SectionSet a = dwg::readLayout2004(plain_.data(), plain_.size(), strict);
    dwg::SecurityInfo seen;
    // The callback gets the parsed security description and returns the function that decrypts
    // page bytes in place. The cipher is captured by value, which keeps it alive after the
    // callback has returned; the description is copied out for the checks below.
    dwg::SectionSet b = dwg::readLayout2004(prot.data(), prot.size(), strict, [&](const dwg::SecurityInfo& s) {
        seen = s;
        OdCryptPtr c = odMake<OdPortableCrypt>();
        c->initialize(L"Quillon", s.keyLength);
        return dwg::PageDecryptor([c](uint8_t* p, size_t n) { c->decryptData(p, n); });
    });
    EXPECT_TRUE(b.passwordProtected);
    EXPECT_EQ(seen.algorithmId, dwg::kAlgorithmRc4);
    EXPECT_EQ(seen.keyLength, 40u);
    EXPECT_EQ(seen.providerId, 0x0Du);
    EXPECT_EQ(seen.providerName, "Microsoft Base DSS and Diffie-Hellman Cryptographic Provider");
    size_t compared = 0;
    for (const auto& kv : a.data) {
        if (kv.first.empty()) continue;
        const dwg::SectionBytes* d = b.find(kv.first);
        ASSERT_TRUE(d) << kv.first;
        EXPECT_TRUE(*d == kv.second) << kv.first;
        ++compared;
    }
    // Keeps the loop from passing with little or nothing compared.
    EXPECT_GE(compared, 5u);
    // Without an unlocker the encrypted file is refused rather than read as garbage.
    EXPECT_THROW(dwg::readLayout2004(prot.data(), prot.size(), strict), dwg::DwgError);
}

// What the host answers, in order, and how the read ends.
TEST_F(DwgPassword, PromptsUntilTheHostGivesUp) {
    struct Case {
        const char* what;
        std::vector<OdString> answers;
        bool opens;
        // Includes the final refusal: answers "a" and "b" use up the list, and the third call
        // returns false, hence 3.
        int prompts;
    } cases[] = {
        {"right at once", {L"Quillon"}, true, 1},
        {"wrong, then right", {L"quillon!", L"Quillon"}, true, 2},
        {"two wrong, then refused", {L"a", L"b"}, false, 3},
        {"refused", {}, false, 1},
        {"empty password", {L""}, false, 2},
    };
    std::vector<uint8_t> prot = dwgtest::protectDrawing(plain_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool recover : {false, true}) {
            // A new host for each mode, because a read uses up the answers and advances the
            // counter.
            PasswordHost host;
            host.answers.assign(c.answers.begin(), c.answers.end());
            OdResult r = readError(host, prot, recover);
            EXPECT_EQ(r, c.opens ? eOk : eDecryptionError) << (recover ? "recover" : "read");
            EXPECT_EQ(host.prompts, c.prompts) << (recover ? "recover" : "read");
        }
    }
}

TEST_F(DwgPassword, PasswordTypedInOtherCaseIsTriedUpperCased) {
    dwgtest::ProtectOptions o;
    o.password = L"QUILLON";
    std::vector<uint8_t> prot = dwgtest::protectDrawing(plain_, o);
    PasswordHost host;
    host.answers = {L"quillon"};
    EXPECT_EQ(readError(host, prot), eOk);
    // One prompt shows that the upper-cased retry reuses the answer already given and does not ask
    // again.
    EXPECT_EQ(host.prompts, 1);
}

TEST_F(DwgPassword, HostAnsweringWrongForeverDoesNotHang) {
    std::vector<uint8_t> prot = dwgtest::protectDrawing(plain_);
    PasswordHost host;
    host.answerForever = true;
    host.forever = L"nope";
    EXPECT_EQ(readError(host, prot), eDecryptionError);
    // The reader has to ask again after a wrong answer yet stop by itself; the exact limit is left
    // open.
    EXPECT_GT(host.prompts, 1);
}

TEST_F(DwgPassword, NoHostToAskFails) {
    std::vector<uint8_t> prot = dwgtest::protectDrawing(plain_);
    // No host is set in these options, so there is nobody to supply a password in either mode.
    OdDbReadOptions o;
    EXPECT_THROW(odReadDrawing(prot.data(), prot.size(), o), OdError);
    o.recover = true;
    EXPECT_THROW(odReadDrawing(prot.data(), prot.size(), o), OdError);
}

// Damaged or unusual security descriptions fail before any garbage is decoded.
TEST_F(DwgPassword, BadSecuritySectionFails) {
    struct Case { const char* what; dwgtest::ProtectOptions o; OdResult code; int prompts; };
    std::vector<Case> cases;
    {
        // Each case starts from the writer's default options and spoils one of them.
        Case c{"short test sequence", {}, eDecryptionError, 0};
        c.o.testSequenceSize = 10;
        cases.push_back(c);
    }
    {
        Case c{"another cipher", {}, eDecryptionError, 0};
        c.o.algorithmId = 0x6610;
        cases.push_back(c);
    }
    {
        Case c{"odd key length", {}, eDecryptionError, 0};
        // 52 bits is 6.5 bytes, so the key is not a whole number of bytes.
        c.o.keyLength = 48 + 4;
        cases.push_back(c);
    }
    {
        // A section that is cut short or absent is reported as an invalid drawing, while a
        // readable one with unusable contents is a decryption error.
        Case c{"truncated security section", {}, eInvalidDrawing, 0};
        c.o.truncateSecurity = true;
        cases.push_back(c);
    }
    {
        Case c{"no security section", {}, eInvalidDrawing, 0};
        c.o.withSecuritySection = false;
        cases.push_back(c);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> prot = dwgtest::protectDrawing(plain_, c.o);
        for (bool recover : {false, true}) {
            PasswordHost host;
            // The right password is on offer, so zero prompts proves that the file is refused
            // before the host is asked.
            host.answers = {c.o.password};
            EXPECT_EQ(readError(host, prot, recover), c.code);
            EXPECT_EQ(host.prompts, c.prompts);
        }
    }
}

// A cipher that counts its use, or fails.
class ProbeCrypt : public OdCrypt {
public:
    explicit ProbeCrypt(bool fail, int* uses) : fail_(fail), uses_(uses) {}
    // The new cipher shares the counter and the failure flag but starts with its own inner cipher,
    // without the key of this one.
    OdCryptPtr createCipher() const override { return odMake<ProbeCrypt>(fail_, uses_); }
    bool initialize(const OdString& p, uint32_t bits) override { return inner_.initialize(p, bits); }
    bool decryptData(uint8_t* d, size_t n) override {
        // Counted before the failure check, so a failing cipher also shows that it was used.
        ++*uses_;
        return !fail_ && inner_.decryptData(d, n);
    }
    bool encryptData(uint8_t* d, size_t n) override { return inner_.encryptData(d, n); }

private:
    bool fail_;
    // Borrowed from the test: the counter must outlive this cipher and those made by createCipher.
    int* uses_;
    OdPortableCrypt inner_;
};

TEST_F(DwgPassword, ReaderUsesTheRegisteredCryptService) {
    std::vector<uint8_t> prot = dwgtest::protectDrawing(plain_);
    for (bool fail : {false, true}) {
        int uses = 0;
        odrxServiceDictionary().putAt(kOdCryptServiceName, odMake<ProbeCrypt>(fail, &uses));
        PasswordHost host;
        host.answers = {L"Quillon"};
        OdResult r = readError(host, prot);
        // The dictionary outlives the test body, so the probe is taken out before its counter goes
        // out of scope and before another test reads a drawing. readError catches OdError, so an
        // expected failure still gets here.
        odrxServiceDictionary().remove(kOdCryptServiceName);
        EXPECT_GT(uses, 0);
        EXPECT_EQ(r, fail ? eDecryptionError : eOk) << (fail ? "failing cipher" : "working cipher");
    }
}

// Flipped bytes anywhere in a protected file: recovery with the right password ends normally or
// with OdError.
TEST_F(DwgPassword, DamagedProtectedFilesNeverCrash) {
    std::vector<uint8_t> plain = slurp(kCorpus + "/dwg/sample_2018.dwg");
    if (plain.empty()) GTEST_SKIP() << "corpus file missing";
    std::vector<uint8_t> prot = dwgtest::protectDrawing(plain);
    // The fixed seed gives the same damage on every run, so a failing round can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 60; ++round) {
        std::vector<uint8_t> bad = prot;
        // The mask lies between 1 and 255, never 0, so each flip changes its byte. Two flips may
        // land on the same place.
        for (int k = 0; k < 4; ++k) bad[rng() % bad.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
        PasswordHost host;
        host.answers = {L"Quillon", L"Quillon"};
        // The code is ignored because both success and an OdError are acceptable; a crash or
        // another exception type is what fails here.
        readError(host, bad, true);
        EXPECT_LE(host.prompts, 3);   // two answers, then the refusal
    }
}

}  // namespace
