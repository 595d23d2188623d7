/*
 * Turns a password into an RC4 key and runs drawing data through that cipher. A caller gets a
 * service from odCryptService, makes its own cipher with createCipher, and must key it with
 * initialize before using it on data.
 */
#include "kit/OdPortableCrypt.h"

#include "kit/Md5.h"
#include "kit/OdServiceDictionary.h"
#include "kit/Rc4.h"

const wchar_t* const kOdCryptServiceName = L"OdCrypt";

std::vector<uint8_t> odPasswordBytes(const OdString& password) {
  std::vector<uint8_t> out;
  out.reserve(password.str().size() * 2);
  auto unit = [&out](uint32_t u) {
    out.push_back(static_cast<uint8_t>(u & 0xFF));
    out.push_back(static_cast<uint8_t>((u >> 8) & 0xFF));
  };
  for (wchar_t wc : password.str()) {
    uint32_t c = static_cast<uint32_t>(wc);
    if (c > 0xFFFF && c <= 0x10FFFF) {   // wide characters of 32 bits: back to surrogate pairs
      // U+1F600 leaves 0xF600, giving the units D83D and DE00 and the bytes 3D D8 00 DE.
      c -= 0x10000;
      unit(0xD800 | (c >> 10));
      unit(0xDC00 | (c & 0x3FF));
    } else {
      unit(c & 0xFFFF);
    }
  }
  return out;
}

OdCryptPtr odCryptService() {
  OdRxObjectPtr s = odrxServiceDictionary().getAt(kOdCryptServiceName);
  OdCryptPtr crypt = odCast<OdCrypt>(s);
  if (crypt) return crypt;
  return odMake<OdPortableCrypt>();
}

OdCryptPtr OdPortableCrypt::createCipher() const { return odMake<OdPortableCrypt>(); }

bool OdPortableCrypt::initialize(const OdString& password, uint32_t keyLengthBits) {
  // Cleared first, so a rejected key length leaves the cipher unkeyed instead of holding an older
  // key.
  m_key.clear();
  if (!odIsValidCryptKeyLength(keyLengthBits)) return false;
  std::vector<uint8_t> bytes = odPasswordBytes(password);
  OdMd5::Digest d = OdMd5::of(bytes.data(), bytes.size());
  // 40 bits take 5 bytes; the limit of 128 takes all 16 of the digest.
  m_key.assign(d.begin(), d.begin() + keyLengthBits / 8);
  return true;
}

bool OdPortableCrypt::apply(uint8_t* data, size_t size) const {
  if (m_key.empty()) return false;
  if (size == 0) return true;
  if (!data) return false;
  // A fresh RC4 state per call restarts the keystream, so applying the same key twice restores the
  // data.
  OdRc4 rc4(m_key.data(), m_key.size());
  rc4.apply(data, size);
  return true;
}
