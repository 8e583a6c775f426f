#include "driver/book.h"

#include <algorithm>
#include <fstream>

#include "core/log.h"
#include "platform/files.h"

COpeningBook g_openingBook;

namespace {

std::uint32_t ReadU32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
         (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

void WriteU32(std::vector<unsigned char>& out, std::uint32_t value) {
  out.push_back(static_cast<unsigned char>(value));
  out.push_back(static_cast<unsigned char>(value >> 8));
  out.push_back(static_cast<unsigned char>(value >> 16));
  out.push_back(static_cast<unsigned char>(value >> 24));
}

}  // namespace

COpeningBook::COpeningBook(const std::string& name) {
  if (!name.empty()) Load(name);
}

BookLoadResult COpeningBook::Load(const std::string& name) {
  entries.clear();
  index_.clear();
  // Anything but a regular file (a directory, a device, a FIFO) counts as
  // missing: start-up's listing names it as such.
  std::string contents;
  if (platform::ReadRegularFile(name, contents) != platform::FileReadResult::READ) return BookLoadResult::MISSING;
  const std::vector<unsigned char> bytes(contents.begin(), contents.end());
  std::string why;
  BookLoadResult result = LoadFromBytes(bytes, &why);
  if (result == BookLoadResult::MALFORMED) {
    LogLine(name + " is not a valid opening book (" + why + "); playing without a book.", LOG_OUTPUT);
  }
  return result;
}

BookLoadResult COpeningBook::LoadFromBytes(const std::vector<unsigned char>& bytes, std::string* why) {
  entries.clear();
  index_.clear();
  auto fail = [&](const char* reason) {
    entries.clear();
    if (why != nullptr) *why = reason;
    return BookLoadResult::MALFORMED;
  };
  if (bytes.size() < static_cast<std::size_t>(BOOK_HEADER_BYTES)) return fail("no record count");
  const std::uint64_t count = ReadU32(bytes.data());
  // Trailing bytes after the announced records are tolerated; a count the
  // file cannot hold is not.
  const std::uint64_t needed = BOOK_HEADER_BYTES + count * BOOK_RECORD_BYTES;
  if (needed > bytes.size()) return fail("the file is shorter than its record count");
  entries.resize(static_cast<std::size_t>(count));
  const unsigned char* record = bytes.data() + BOOK_HEADER_BYTES;
  for (CBookEntry& entry : entries) {
    entry.keyLo = ReadU32(record);
    entry.keyHi = ReadU32(record + 4);
    entry.weight = static_cast<std::int32_t>(ReadU32(record + 8));
    record += BOOK_RECORD_BYTES;
  }
  for (std::size_t i = 1; i < entries.size(); ++i) {
    const CBookEntry& a = entries[i - 1];
    const CBookEntry& b = entries[i];
    if (BookKeyLess(b.keyLo, b.keyHi, a.keyLo, a.keyHi)) return fail("the records are not sorted");
  }
  return BookLoadResult::LOADED;
}

int COpeningBook::GetWeight(std::uint32_t keyLo, std::uint32_t keyHi) const {
  int lo = 0;
  int hi = Count() - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const CBookEntry& entry = entries[mid];
    if (entry.keyLo == keyLo && entry.keyHi == keyHi) {
      return entry.weight < BOOK_MIN_WEIGHT ? 0 : entry.weight;
    }
    if (keyHi > entry.keyHi || (keyHi == entry.keyHi && keyLo >= entry.keyLo)) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return 0;
}

void COpeningBook::Clear() {
  entries.clear();
  index_.clear();
}

void COpeningBook::AddPosition(std::uint32_t keyLo, std::uint32_t keyHi) {
  const HashKey key = (static_cast<HashKey>(keyHi) << 32) | keyLo;
  auto [where, inserted] = index_.try_emplace(key, entries.size());
  if (inserted) {
    entries.push_back(CBookEntry{keyLo, keyHi, 1});
  } else {
    ++entries[where->second].weight;
  }
}

void COpeningBook::RemoveUnused() {
  std::erase_if(entries, [](const CBookEntry& entry) { return entry.weight < BOOK_MIN_WEIGHT; });
  index_.clear();
  PrintAndLog("The unused entries have been removed.");
}

void COpeningBook::Sort() {
  std::stable_sort(entries.begin(), entries.end(), [](const CBookEntry& a, const CBookEntry& b) {
    return BookKeyLess(a.keyLo, a.keyHi, b.keyLo, b.keyHi);
  });
  index_.clear();
  PrintAndLog("The opening book has been sorted.");
}

std::vector<unsigned char> COpeningBook::ToBytes() const {
  std::vector<unsigned char> bytes;
  bytes.reserve(BOOK_HEADER_BYTES + entries.size() * BOOK_RECORD_BYTES);
  WriteU32(bytes, static_cast<std::uint32_t>(entries.size()));
  for (const CBookEntry& entry : entries) {
    WriteU32(bytes, entry.keyLo);
    WriteU32(bytes, entry.keyHi);
    WriteU32(bytes, static_cast<std::uint32_t>(entry.weight));
    WriteU32(bytes, 0);
  }
  return bytes;
}

bool COpeningBook::Save(const std::string& name) const {
  std::ofstream file(name, std::ios::binary | std::ios::trunc);
  if (file) {
    const std::vector<unsigned char> bytes = ToBytes();
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
  }
  // A file that opened but could not be written completely (disk full) is
  // as much an error as one that could not be created.
  if (!file) {
    PrintAndLog("Error while creating the file " + name + ".");
    return false;
  }
  PrintAndLog("The opening book has been created.");
  return true;
}
