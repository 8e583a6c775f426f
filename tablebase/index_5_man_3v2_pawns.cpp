// Five-man tables with pawns, a king and two men against a king and one man.
// Each table's two functions are instances of the one generic routine,
// made here so that this family compiles in a translation unit of its own.
#include <array>
#include <cstddef>
#include <utility>

#include "tablebase/index_function.h"
#include "tablebase/index_generic.h"

namespace {

constexpr const char* TABLE_NAMES[] = {
    "kqqkp",
    "krrkp",
    "kbbkp",
    "knnkp",
    "kqrkp",
    "kqbkp",
    "kqnkp",
    "krbkp",
    "krnkp",
    "kbnkp",
    "kqpkq",
    "kqpkr",
    "kqpkb",
    "kqpkn",
    "krpkq",
    "krpkr",
    "krpkb",
    "krpkn",
    "kbpkq",
    "kbpkr",
    "kbpkb",
    "kbpkn",
    "knpkq",
    "knpkr",
    "knpkb",
    "knpkn",
    "kqpkp",
    "krpkp",
    "kbpkp",
    "knpkp",
    "kppkq",
    "kppkr",
    "kppkb",
    "kppkn",
    "kppkp",
};

template <std::size_t... I>
constexpr std::array<CTableFunctions, sizeof...(I)> MakeFamily(std::index_sequence<I...>) {
  return {{MakeTableFunctions<ParseMaterial(TABLE_NAMES[I])>(TABLE_NAMES[I])...}};
}

constexpr auto FAMILY = MakeFamily(std::make_index_sequence<std::size(TABLE_NAMES)>());

}  // namespace

std::span<const CTableFunctions> GetFiveManTwoManPawnTables() { return FAMILY; }
