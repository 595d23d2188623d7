// DEFLATE decoding through zlib, raw or in the two-byte-header wrapper with its Adler-32 trailer. The
// output never grows past the caller's limit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Decodes one raw DEFLATE stream into out (appended). Returns the number of input bytes the stream took.
// Throws OdError(eInvalidInput) for damaged or truncated data and OdError(eOutOfMemory) when the output
// would exceed maxOutput bytes; out keeps what was decoded before the failure.
size_t odInflateRaw(const uint8_t* data, size_t size, size_t maxOutput, std::vector<uint8_t>& out);

// Decodes a wrapped stream (method 8 header, no preset dictionary, Adler-32 checked); as odInflateRaw.
size_t odInflateZlib(const uint8_t* data, size_t size, size_t maxOutput, std::vector<uint8_t>& out);

uint32_t odAdler32(const uint8_t* data, size_t size, uint32_t adler = 1);
uint32_t odCrc32(const uint8_t* data, size_t size, uint32_t crc = 0);
