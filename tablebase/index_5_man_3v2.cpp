// Five-man tables, a king and two pieces against a king and one piece.
// Each table's two functions are instances of the one generic routine,
// made here so that this family compiles in a translation unit of its own.
#include <array>
#include <cstddef>
#include <utility>

#include "tablebase/index_function.h"
#include "tablebase/index_generic.h"

namespace {

constexpr const char* TABLE_NAMES[] = {
    "kqqkq",
    "kqqkr",
    "kqqkb",
    "kqqkn",
    "krrkq",
    "krrkr",
    "krrkb",
    "krrkn",
    "kbbkq",
    "kbbkr",
    "kbbkb",
    "kbbkn",
    "knnkq",
    "knnkr",
    "knnkb",
    "knnkn",
    "kqrkq",
    "kqrkr",
    "kqrkb",
    "kqrkn",
    "kqbkq",
    "kqbkr",
    "kqbkb",
    "kqbkn",
    "kqnkq",
    "kqnkr",
    "kqnkb",
    "kqnkn",
    "krbkq",
    "krbkr",
    "krbkb",
    "krbkn",
    "krnkq",
    "krnkr",
    "krnkb",
    "krnkn",
    "kbnkq",
    "kbnkr",
    "kbnkb",
    "kbnkn",
};

template <std::size_t... I>
constexpr std::array<CTableFunctions, sizeof...(I)> MakeFamily(std::index_sequence<I...>) {
  return {{MakeTableFunctions<ParseMaterial(TABLE_NAMES[I])>(TABLE_NAMES[I])...}};
}

constexpr auto FAMILY = MakeFamily(std::make_index_sequence<std::size(TABLE_NAMES)>());

}  // namespace

std::span<const CTableFunctions> GetFiveManTwoManPawnlessTables() { return FAMILY; }
