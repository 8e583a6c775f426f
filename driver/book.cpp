#include "driver/book.h"

#include <algorithm>
#include <new>

#include "core/log.h"
#include "core/text.h"
#include "platform/files.h"
#include "platform/replacing_file.h"

COpeningBook g_openingBook;

namespace {

std::uint32_t ReadU32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
         (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Records read from the file per piece.
constexpr std::size_t RECORDS_PER_READ = 4096;

void DecodeRecords(const unsigned char* record, std::size_t count, CBookEntry* out) {
  for (std::size_t i = 0; i < count; ++i, record += BOOK_RECORD_BYTES) {
    out[i].keyLo = ReadU32(record);
    out[i].keyHi = ReadU32(record + 4);
    out[i].weight = static_cast<std::int32_t>(ReadU32(record + 8));
  }
}

bool IsSortedByKey(const std::vector<CBookEntry>& entries) {
  for (std::size_t i = 1; i < entries.size(); ++i) {
    const CBookEntry& a = entries[i - 1];
    const CBookEntry& b = entries[i];
    if (BookKeyLess(b.keyLo, b.keyHi, a.keyLo, a.keyHi)) return false;
  }
  return true;
}

void WriteU32(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value));
  out.push_back(static_cast<char>(value >> 8));
  out.push_back(static_cast<char>(value >> 16));
  out.push_back(static_cast<char>(value >> 24));
}

}  // namespace

COpeningBook::COpeningBook(const std::string& name) {
  if (!name.empty()) Load(name);
}

BookLoadResult COpeningBook::Load(const std::string& name) {
  Clear();
  std::string why;
  BookLoadResult result = BookLoadResult::MALFORMED;
  // Anything but a regular file (a directory, a device, a FIFO) counts as
  // missing: start-up's listing names it as such.
  platform::CInputFile file;
  switch (file.Open(name)) {
    case platform::FileReadResult::READ:
      result = LoadFromFile(file, why);
      break;
    case platform::FileReadResult::NO_MEMORY:
      why = "not enough memory to read it";
      break;
    default:
      return BookLoadResult::MISSING;
  }
  // Memory a failed load took goes back at once.
  if (result != BookLoadResult::LOADED) Clear();
  if (result == BookLoadResult::MALFORMED) {
    LogLine(name + " is not a valid opening book (" + why + "); playing without a book.", LOG_OUTPUT);
  }
  return result;
}

// Straight from the file into the entries, a piece at a time: the file is
// never held whole next to them. Whatever it returns but LOADED, the
// caller empties the book.
BookLoadResult COpeningBook::LoadFromFile(platform::CInputFile& file, std::string& why) {
  auto fail = [&](std::string reason) {
    why = std::move(reason);
    return BookLoadResult::MALFORMED;
  };
  if (file.Size() > MAX_BOOK_FILE_BYTES) {
    return fail("the file is larger than " + IntToString(static_cast<long long>(MAX_BOOK_FILE_BYTES >> 20)) + " MB");
  }
  unsigned char header[BOOK_HEADER_BYTES];
  const std::ptrdiff_t got = file.Read(header, sizeof header);
  if (got < 0) return BookLoadResult::MISSING;
  if (got < BOOK_HEADER_BYTES) return fail("no record count");
  const std::uint64_t count = ReadU32(header);
  // Trailing bytes after the announced records are tolerated; a count the
  // file cannot hold is not.
  if (BOOK_HEADER_BYTES + count * BOOK_RECORD_BYTES > file.Size()) {
    return fail("the file is shorter than its record count");
  }
  std::vector<unsigned char> piece;
  try {
    entries.resize(static_cast<std::size_t>(count));
    piece.resize(std::min<std::size_t>(entries.size(), RECORDS_PER_READ) * BOOK_RECORD_BYTES);
  } catch (const std::bad_alloc&) {
    return fail("not enough memory for its records");
  }
  for (std::size_t done = 0; done < entries.size();) {
    const std::size_t records = std::min(entries.size() - done, RECORDS_PER_READ);
    const std::size_t bytes = records * BOOK_RECORD_BYTES;
    const std::ptrdiff_t read = file.Read(piece.data(), bytes);
    if (read < 0) return BookLoadResult::MISSING;
    // Shrunk since it was opened.
    if (static_cast<std::size_t>(read) < bytes) return fail("the file is shorter than its record count");
    DecodeRecords(piece.data(), records, entries.data() + done);
    done += records;
  }
  if (!IsSortedByKey(entries)) return fail("the records are not sorted");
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
  // The memory goes back too: a build that ran out of it empties the book.
  entries = std::vector<CBookEntry>();
  index_ = std::unordered_map<HashKey, std::size_t>();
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

std::string COpeningBook::ToBytes() const {
  std::string bytes;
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

// Written as save_game and annotate write: a FIFO without a reader is
// refused rather than waited on, and an existing file is replaced only
// once the whole book is written.
bool COpeningBook::Save(const std::string& name) const {
  bool saved = false;
  platform::CReplacingFile file;
  if (file.Open(name)) {
    try {
      file.Write(ToBytes());
      saved = file.Commit();
    } catch (const std::bad_alloc&) {
      saved = false;  // the unfinished file goes with `file`
    }
  }
  // A file that opened but could not be written completely (disk full) is
  // as much an error as one that could not be created.
  if (!saved) {
    PrintAndLog("Error while creating the file " + name + ".");
    return false;
  }
  PrintAndLog("The opening book has been created.");
  return true;
}
