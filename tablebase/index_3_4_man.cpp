// Three- and four-man tables.
// Each table's two functions are instances of the one generic routine,
// made here so that this family compiles in a translation unit of its own.
#include <array>
#include <cstddef>
#include <utility>

#include "tablebase/index_function.h"
#include "tablebase/index_generic.h"

namespace {

constexpr const char* TABLE_NAMES[] = {
    "kqk",
    "krk",
    "kbk",
    "knk",
    "kpk",
    "kqkq",
    "kqkr",
    "kqkb",
    "kqkn",
    "krkr",
    "krkb",
    "krkn",
    "kbkb",
    "kbkn",
    "knkn",
    "kqkp",
    "krkp",
    "kbkp",
    "knkp",
    "kpkp",
    "kqqk",
    "krrk",
    "kbbk",
    "knnk",
    "kqrk",
    "kqbk",
    "kqnk",
    "krbk",
    "krnk",
    "kbnk",
    "kqpk",
    "krpk",
    "kbpk",
    "knpk",
    "kppk",
};

template <std::size_t... I>
constexpr std::array<CTableFunctions, sizeof...(I)> MakeFamily(std::index_sequence<I...>) {
  return {{MakeTableFunctions<ParseMaterial(TABLE_NAMES[I])>(TABLE_NAMES[I])...}};
}

constexpr auto FAMILY = MakeFamily(std::make_index_sequence<std::size(TABLE_NAMES)>());

}  // namespace

std::span<const CTableFunctions> GetThreeFourManTables() { return FAMILY; }
