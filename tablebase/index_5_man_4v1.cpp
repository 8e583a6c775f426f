// Five-man tables, a king and three men against the lone king.
// Each table's two functions are instances of the one generic routine,
// made here so that this family compiles in a translation unit of its own.
#include <array>
#include <cstddef>
#include <utility>

#include "tablebase/index_function.h"
#include "tablebase/index_generic.h"

namespace {

constexpr const char* TABLE_NAMES[] = {
    "kqqqk",
    "krrrk",
    "kbbbk",
    "knnnk",
    "kqqrk",
    "kqqbk",
    "kqqnk",
    "krrbk",
    "krrnk",
    "kbbnk",
    "kqrrk",
    "kqbbk",
    "kqnnk",
    "krbbk",
    "krnnk",
    "kbnnk",
    "kqrbk",
    "kqrnk",
    "kqbnk",
    "krbnk",
    "kpppk",
    "kqppk",
    "krppk",
    "kbppk",
    "knppk",
    "kqqpk",
    "krrpk",
    "kbbpk",
    "knnpk",
    "kqrpk",
    "kqbpk",
    "kqnpk",
    "krbpk",
    "krnpk",
    "kbnpk",
};

template <std::size_t... I>
constexpr std::array<CTableFunctions, sizeof...(I)> MakeFamily(std::index_sequence<I...>) {
  return {{MakeTableFunctions<ParseMaterial(TABLE_NAMES[I])>(TABLE_NAMES[I])...}};
}

constexpr auto FAMILY = MakeFamily(std::make_index_sequence<std::size(TABLE_NAMES)>());

}  // namespace

std::span<const CTableFunctions> GetFiveManLoneKingTables() { return FAMILY; }
