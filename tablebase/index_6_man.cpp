// Six-man tables, a king and two pieces on each side.
// Each table's two functions are instances of the one generic routine,
// made here so that this family compiles in a translation unit of its own.
#include <array>
#include <cstddef>
#include <utility>

#include "tablebase/index_function.h"
#include "tablebase/index_generic.h"

namespace {

constexpr const char* TABLE_NAMES[] = {
    "kqqkqq",
    "kqqkrr",
    "kqqkbb",
    "kqqknn",
    "krrkrr",
    "krrkbb",
    "krrknn",
    "kbbkbb",
    "kbbknn",
    "knnknn",
    "kqqkqr",
    "kqqkqb",
    "kqqkqn",
    "kqqkrb",
    "kqqkrn",
    "kqqkbn",
    "krrkrn",
    "krrkbn",
    "kbbkbn",
    "kqrkrr",
    "kqrkbb",
    "kqrknn",
    "kqbkrr",
    "kqbkbb",
    "kqbknn",
    "kqnkrr",
    "kqnkbb",
    "kqnknn",
    "krbkbb",
    "krbknn",
    "krnkbb",
    "krnknn",
    "kbnknn",
};

template <std::size_t... I>
constexpr std::array<CTableFunctions, sizeof...(I)> MakeFamily(std::index_sequence<I...>) {
  return {{MakeTableFunctions<ParseMaterial(TABLE_NAMES[I])>(TABLE_NAMES[I])...}};
}

constexpr auto FAMILY = MakeFamily(std::make_index_sequence<std::size(TABLE_NAMES)>());

}  // namespace

std::span<const CTableFunctions> GetSixManTables() { return FAMILY; }
