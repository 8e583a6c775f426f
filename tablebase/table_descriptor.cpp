#include "tablebase/table_descriptor.h"

#include <array>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace {

// Position counts of the three- and four-man files, which were cut after the
// last legal position; the larger tables store their whole index space.
struct CStoredSize {
  const char* name;
  TableIndex white;
  TableIndex black;
};
constexpr CStoredSize STORED_SIZES[] = {
    {"kqk", 25629, 28644},          {"krk", 27030, 28644},          {"kbk", 27243, 28644},
    {"knk", 26282, 28644},          {"kpk", 81664, 84012},          {"kqkq", 1563735, 1563735},
    {"kqkr", 1563735, 1649196},     {"kqkb", 1563735, 1661823},     {"kqkn", 1563735, 1603202},
    {"krkr", 1649196, 1649196},     {"krkb", 1649196, 1661823},     {"krkn", 1649196, 1603202},
    {"kbkb", 1661823, 1661823},     {"kbkn", 1661823, 1603202},     {"knkn", 1603202, 1603202},
    {"kqkp", 4810080, 4981504},     {"krkp", 5072736, 4981504},     {"kbkp", 5112000, 4981504},
    {"knkp", 4931904, 4981504},     {"kpkp", 3863492, 3863492},     {"kqqk", 698739, 873642},
    {"krrk", 777300, 873642},       {"kbbk", 789885, 873642},       {"knnk", 735304, 873642},
    {"kqrk", 1500276, 1747284},     {"kqbk", 1512507, 1747284},     {"kqnk", 1459616, 1747284},
    {"krbk", 1594560, 1747284},     {"krnk", 1538479, 1747284},     {"kbnk", 1550620, 1747284},
    {"kqpk", 4533490, 5124732},     {"krpk", 4779530, 5124732},     {"kbpk", 4817128, 5124732},
    {"knpk", 4648581, 5124732},     {"kppk", 1806671, 1912372},
};

constexpr std::string_view PIECE_LETTERS = "pnbrq";  // index + 1 = piece type

// Key of one side's men: a base-4 digit per piece type.
int SideKey(const int* counts) {
  int key = 0;
  for (int t = 0; t < 5; ++t) key = key * 4 + (counts[t] & 3);
  return key;
}

int SideKeyOfName(std::string_view men) {
  int counts[5] = {};
  for (char c : men) ++counts[PIECE_LETTERS.find(c)];
  return SideKey(counts);
}

int MaterialKey(int white, int black) { return white << 10 | black; }

struct CRegistry {
  std::array<CTableDescriptor, TABLE_COUNT + 1> tables{};  // [0] unused
  std::array<int, TABLE_COUNT + 1> whiteKey{};
  std::array<int, TABLE_COUNT + 1> blackKey{};
  // (white side key, black side key) of a position -> signed table id.
  std::unordered_map<int, int> byMaterial;

  CRegistry() {
    int id = 1;
    Add(id++, "kk", nullptr, nullptr, 0, 0);
    for (auto family : {GetThreeFourManTables(), GetFiveManTwoManPawnlessTables(), GetFiveManTwoManPawnTables(), GetFiveManLoneKingTables(),
                        GetSixManTables()})
      for (const CTableFunctions& f : family) {
        std::uint64_t white = f.whiteSpace(), black = f.blackSpace();
        for (const CStoredSize& s : STORED_SIZES)
          if (std::strcmp(s.name, f.name) == 0) white = s.white, black = s.black;
        Add(id++, f.name, f.whiteToMove, f.blackToMove, white, black);
      }
  }

  void Add(int id, const char* name, TableIndexFunction white, TableIndexFunction black,
           std::uint64_t whiteSize, std::uint64_t blackSize) {
    CTableDescriptor& d = tables[id];
    std::strncpy(d.name, name, TABLE_NAME_SIZE - 1);
    d.whiteToMove = white;
    d.blackToMove = black;
    d.positions[0] = static_cast<TableIndex>(whiteSize);
    d.positions[1] = static_cast<TableIndex>(blackSize);
    const std::string_view text(name);
    const std::size_t second = text.find('k', 1);
    whiteKey[id] = SideKeyOfName(text.substr(1, second - 1));
    blackKey[id] = SideKeyOfName(text.substr(second + 1));
    // With pawns the sides are not interchangeable without a board flip, so
    // only pawnless tables with the same pieces on both sides share a file.
    d.flags = whiteKey[id] == blackKey[id] && text.find('p') == std::string_view::npos ? TABLE_SYMMETRIC : 0;
    byMaterial.emplace(MaterialKey(blackKey[id], whiteKey[id]), -id);
    byMaterial[MaterialKey(whiteKey[id], blackKey[id])] = id;  // a symmetric table is read as it is
  }
};

const CRegistry& Registry() {
  static const CRegistry registry;
  return registry;
}

}  // namespace

const CTableDescriptor* GetTableDescriptor(int tableId) {
  if (tableId < 1 || tableId > TABLE_COUNT) return nullptr;
  return &Registry().tables[tableId];
}

int GetTableId(const int pieceCounts[10]) {
  for (int i = 0; i < 10; ++i)
    if (pieceCounts[i] < 0 || pieceCounts[i] > 3) return 0;
  const int white = SideKey(pieceCounts);
  const int black = SideKey(pieceCounts + 5);
  const auto& map = Registry().byMaterial;
  const auto found = map.find(MaterialKey(white, black));
  return found == map.end() ? 0 : found->second;
}

bool IsIndexInTable(int tableId, bool whiteToMove, TableIndex index) {
  const CTableDescriptor* d = GetTableDescriptor(tableId);
  return d != nullptr && index < d->positions[whiteToMove ? 0 : 1];
}
