/*
 * Turns a password into a CryptoAPI session key and runs buffers through it in place. initialize
 * has to succeed before either data call: it hashes the password, derives the key and keeps it
 * next to the provider it came from. Both data calls share apply, which works on a duplicate, so
 * the stored key never advances. A key is destroyed before its provider is released.
 */
#include "kit/gdi/WinNTCrypt.h"

#include <windows.h>
#include <wincrypt.h>

#include <vector>

namespace {

// A hash object freed on every path.
class Hash {
public:
  // A failed creation leaves the handle 0, which the caller has to test through get().
  Hash(HCRYPTPROV provider, ALG_ID alg) {
    if (!CryptCreateHash(provider, alg, 0, 0, &m_h)) m_h = 0;
  }
  ~Hash() {
    if (m_h) CryptDestroyHash(m_h);
  }
  Hash(const Hash&) = delete;
  Hash& operator=(const Hash&) = delete;
  HCRYPTHASH get() const { return m_h; }

private:
  HCRYPTHASH m_h = 0;
};

// A copy of the key, so that every call starts from the key's initial state.
class KeyCopy {
public:
  explicit KeyCopy(HCRYPTKEY key) {
    if (!CryptDuplicateKey(key, nullptr, 0, &m_k)) m_k = 0;
  }
  ~KeyCopy() {
    if (m_k) CryptDestroyKey(m_k);
  }
  KeyCopy(const KeyCopy&) = delete;
  KeyCopy& operator=(const KeyCopy&) = delete;
  HCRYPTKEY get() const { return m_k; }

private:
  HCRYPTKEY m_k = 0;
};

HCRYPTPROV acquire(LPCWSTR providerName) {
  HCRYPTPROV p = 0;
  // CRYPT_VERIFYCONTEXT opens the provider without a persisted key container. The caller owns the
  // handle; a null name picks the default provider of the type.
  if (!CryptAcquireContextW(&p, nullptr, providerName, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) return 0;
  return p;
}

}  // namespace

OdWinNTCrypt::OdWinNTCrypt() = default;

OdWinNTCrypt::~OdWinNTCrypt() {
  releaseKey();
  if (m_provider) CryptReleaseContext(static_cast<HCRYPTPROV>(m_provider), 0);
}

void OdWinNTCrypt::releaseKey() {
  if (m_key) CryptDestroyKey(static_cast<HCRYPTKEY>(m_key));
  m_key = 0;
}

OdCryptPtr OdWinNTCrypt::createCipher() const { return odMake<OdWinNTCrypt>(); }

bool OdWinNTCrypt::initialize(const OdString& password, uint32_t keyLengthBits) {
  // The old key goes first, so after a failed call apply refuses data instead of using the
  // previous password.
  releaseKey();
  if (!odIsValidCryptKeyLength(keyLengthBits)) return false;
  // Acquired at the first key: a process that opens no protected drawing never loads a provider (nor the
  // libraries providers bring along).
  if (!m_provider) m_provider = static_cast<uintptr_t>(acquire(nullptr));
  if (!m_provider) return false;
  std::vector<uint8_t> bytes = odPasswordBytes(password);
  auto derive = [&](HCRYPTPROV provider) -> HCRYPTKEY {
    Hash hash(provider, CALG_MD5);
    if (!hash.get()) return 0;
    if (!CryptHashData(hash.get(), bytes.empty() ? nullptr : bytes.data(), static_cast<DWORD>(bytes.size()), 0))
      return 0;
    HCRYPTKEY key = 0;
    // The upper 16 bits of the flags carry the key length: 128 bits gives 0x00800000.
    if (!CryptDeriveKey(provider, CALG_RC4, hash.get(), (DWORD(keyLengthBits) << 16) | CRYPT_NO_SALT, &key))
      return 0;
    return key;
  };
  HCRYPTKEY key = derive(static_cast<HCRYPTPROV>(m_provider));
  if (!key) {
    // The base provider stops at short keys; the enhanced one makes the longer ones.
    HCRYPTPROV enhanced = acquire(MS_ENHANCED_PROV_W);
    if (!enhanced) return false;
    key = derive(enhanced);
    if (!key) {
      CryptReleaseContext(enhanced, 0);
      return false;
    }
    // The first provider is given up only once the enhanced one has made a key; later calls then
    // start with the enhanced one.
    CryptReleaseContext(static_cast<HCRYPTPROV>(m_provider), 0);
    m_provider = static_cast<uintptr_t>(enhanced);
  }
  m_key = static_cast<uintptr_t>(key);
  return true;
}

bool OdWinNTCrypt::apply(uint8_t* data, size_t size, bool encrypt) {
  if (!m_key) return false;
  if (size == 0) return true;
  if (!data || size > 0x7FFFFFFF) return false;
  KeyCopy copy(static_cast<HCRYPTKEY>(m_key));
  if (!copy.get()) return false;
  DWORD n = static_cast<DWORD>(size);
  // RC4 keeps the length, so a changed n counts as failure. Each call restarts the key stream:
  // data encrypted in one call must be decrypted as one block.
  if (encrypt) return CryptEncrypt(copy.get(), 0, TRUE, 0, data, &n, n) && n == size;
  return CryptDecrypt(copy.get(), 0, TRUE, 0, data, &n) && n == size;
}

bool OdWinNTCrypt::decryptData(uint8_t* data, size_t size) { return apply(data, size, false); }
bool OdWinNTCrypt::encryptData(uint8_t* data, size_t size) { return apply(data, size, true); }
