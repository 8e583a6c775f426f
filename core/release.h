// The one place where the eight releases differ at compile time.
//
// Every program is built from the same sources with ORVEX_RELEASE set to the
// release code (875 for 8.75 ... 276 for 2.76). Shared code reads the typed
// constants below (`if constexpr`, array sizes) instead of testing the macro.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/mutex.h"
#include "platform/spinlock.h"
#include "platform/stack.h"

#ifndef ORVEX_RELEASE
#error "ORVEX_RELEASE must be defined by the build (875, 832, 751, 615, 522, 500, 470 or 276)"
#endif

inline constexpr int RELEASE = ORVEX_RELEASE;

static_assert(RELEASE == 875 || RELEASE == 832 || RELEASE == 751 || RELEASE == 615 ||
                  RELEASE == 522 || RELEASE == 500 || RELEASE == 470 || RELEASE == 276,
              "unknown release code");

// "Orvex 8.75" and so on: banner, feature myname, PGN player name.
inline constexpr const char* ENGINE_NAME = RELEASE == 875   ? "Orvex 8.75"
                                           : RELEASE == 832 ? "Orvex 8.32"
                                           : RELEASE == 751 ? "Orvex 7.51"
                                           : RELEASE == 615 ? "Orvex 6.15"
                                           : RELEASE == 522 ? "Orvex 5.22"
                                           : RELEASE == 500 ? "Orvex 5.0"
                                           : RELEASE == 470 ? "Orvex 4.7"
                                                            : "Orvex 2.76";

// Search limits. 8.32 and 7.51 searched deeper lines and longer lists; the
// releases before them are taken to share those limits.
inline constexpr int MAX_PLY = RELEASE >= 875 ? 32 : 40;
inline constexpr int MAX_MOVES = RELEASE >= 875 ? 128 : 200;
inline constexpr int MATE_SCORE = 20000 + MAX_PLY;
inline constexpr int INFINITE_SCORE = 30000;
inline constexpr int MAX_ITERATIONS = MAX_PLY;

// The most pseudo-legal moves one side can have. Every position the engine
// holds has material that a game can reach: the FEN set-up refuses any
// other (more than 16 men or 8 pawns of a side, or more promoted men than
// its missing pawns), and moves keep it so (a capture removes a man, a
// promotion spends a pawn). A side thus has at most nine queens (eight of
// them promoted), two rooks, two bishops, two knights and the king, and no
// man has more moves than from its best square of an empty board: queen 27,
// rook 14, bishop 13, knight 8, king 8 plus two castlings, pawn 12 (a push
// and two captures, each as four promotions), fewer than the queen it may
// become. Generators never check the bound; debug builds assert it.
inline constexpr int MOST_MOVES_OF_A_SIDE = 9 * 27 + 2 * 14 + 2 * 13 + 2 * 8 + (8 + 2);  // 323
// Every move list (search rows, root list, tool buffers) has room for them,
// whatever the nominal MAX_MOVES of the release, plus the hash move and the
// two killers that the staged move picker holds until it drops their copies
// from the generated moves.
inline constexpr int MOVE_LIST_SIZE = MOST_MOVES_OF_A_SIDE + 3;
static_assert(MOVE_LIST_SIZE >= MAX_MOVES);

// In-tree tablebase probes after a capture or promotion: 8.32 and 7.51
// probe after every one, the others only with more than 10 plies left.
inline constexpr bool TB_PROBE_AFTER_EVERY_CAPTURE = RELEASE == 832 || RELEASE == 751;

// Stacks: what each of the program's threads needs for its frames, per
// release and per build (a sanitizer build multiplies the figures).
//
// The deepest search below a root move is at most MAX_PLY plies of
// AlphaBeta ending in two of Quiesce, plus the calls that internal
// iterative deepening makes at the same ply. Each of those spends two plies
// of depth, out of a root depth below MAX_PLY and the at most two plies
// that the extensions add per ply: at most 1.5 x MAX_PLY of them. In the
// optimised build an AlphaBeta frame takes 1.6 KB and a Quiesce frame
// 1.4 KB (about 2.3 and 1.3 times that in the address and thread
// sanitizers' builds); evaluation, exchange evaluation and a tablebase
// probe below a leaf take a few KB. So at most 2.5 x 32 x 1.6 + 10 = 140 KB
// in 8.75 and 2.5 x 40 x 1.6 + 10 = 170 KB in the releases with 40 plies;
// SEARCH_STACK_BYTES is about twice that. Measured (the resident pages of
// a root search thread's stack in 6.15, after pawn endings searched for
// seconds with lines to ply 40): 52 KB, 108 KB in the address sanitizer's
// build.
//
// The main thread holds besides: the engine object (70 KB in 8.75, 97 KB in
// the releases with 40 plies and 1,000 half-moves), the root search's copy
// of the position (52 KB, 71 KB) and the command loop's and the tools'
// frames, within MAIN_FRAMES_STACK_BYTES. Measured (the size of the main
// stack, which grows as it is touched and never shrinks, after such a
// search to depth 25): 188 KB in 8.75, 236 KB in 2.76.
//
// The input thread reads and logs lines into heap strings: it touched 8 KB
// (12 KB in the address sanitizer's build) with the log on and lines of
// 20,000 characters.
inline constexpr std::size_t STACK_KILOBYTES = std::size_t{1} << 10;
inline constexpr std::size_t SEARCH_STACK_BYTES =
    (MAX_PLY == 32 ? 256 : 320) * STACK_KILOBYTES * platform::SANITIZER_STACK_FACTOR;
inline constexpr std::size_t MAIN_FRAMES_STACK_BYTES = 256 * STACK_KILOBYTES * platform::SANITIZER_STACK_FACTOR;
inline constexpr std::size_t MAIN_STACK_BYTES = MAIN_FRAMES_STACK_BYTES + SEARCH_STACK_BYTES;
inline constexpr std::size_t INPUT_THREAD_STACK_BYTES = 64 * STACK_KILOBYTES * platform::SANITIZER_STACK_FACTOR;

// Game history: the nominal capacity of a game record, plus room for the
// plies the search appends on its copy (each ply may add a null move too)
// and for the hash-line walk. The driver refuses a move once a game
// reaches MAX_GAME_PLIES, so the search can never write past the arrays.
inline constexpr int MAX_GAME_PLIES = RELEASE >= 875 ? 512 : 1000;
inline constexpr int HISTORY_SIZE = MAX_GAME_PLIES + 4 * MAX_PLY + 8;

// Input line queue.
inline constexpr int QUEUE_CAPACITY = RELEASE >= 875 ? 1024 : 1000;

// Feature switches.
inline constexpr bool HAS_ANALYZE = RELEASE >= 832;                  // "analyze"/"exit"
inline constexpr bool HAS_ICS = RELEASE >= 522;                       // "computer", "ics"
inline constexpr bool HAS_TEST_COMMANDS = RELEASE > 276;             // test_generators, test_epd
inline constexpr bool HAS_CONTEMPT = RELEASE > 276;
inline constexpr bool HAS_LIST_GENERATORS = RELEASE >= 470 && RELEASE <= 751;
inline constexpr bool HAS_PARALLEL_ROOT = RELEASE >= 470 && RELEASE <= 615;
inline constexpr bool HAS_TT_GENERATIONS = RELEASE >= 751;            // two-table TT
inline constexpr bool HAS_TT_AGING = RELEASE == 470;
inline constexpr bool HAS_LAZY_STATISTICS = RELEASE <= 522;

// Time allotment. From 7.51 on the allotment is a share of the own clock
// alone; the releases before it take the smaller of a share of the own
// clock and a share of the base time (the larger of two shares with moves
// per control), with divisors of their own.
inline constexpr bool ALLOTS_BY_BASE_TIME = RELEASE <= 615;
inline constexpr bool ALLOTMENT_ADDS_INCREMENT = RELEASE >= 522;       // in the base-time rule
inline constexpr bool ALLOTMENT_HALVES_SHORT_CLOCK = RELEASE >= 522;   // in the base-time rule
inline constexpr bool ALLOTMENT_SCALES_BY_OPPONENT = RELEASE > 276;
// Divisors of the base-time rule: [pondering] of the own clock and of the
// base time.
inline constexpr int ALLOTMENT_CLOCK_DIVISOR[2] = {RELEASE == 470 ? 17 : 20, RELEASE == 470 ? 15 : 17};
inline constexpr int ALLOTMENT_BASE_DIVISOR[2] = {RELEASE == 470 ? 35 : 40, RELEASE == 470 ? 31 : 35};

// The clock update after a move adds the increment (not in 2.76).
inline constexpr bool CLOCK_ADDS_INCREMENT = RELEASE > 276;
// The "Move time = " report after the engine's move.
inline constexpr bool HAS_MOVE_TIME_REPORT = RELEASE >= 751;

// The line queue and the thinking state are shared by the input thread and
// the main thread: 2.76 guards them with an operating-system mutex, the later
// releases with spin locks.
inline constexpr bool GUARDS_WITH_MUTEX = RELEASE == 276;
using SharedStateLock = std::conditional_t<GUARDS_WITH_MUTEX, platform::Mutex, platform::SpinLock>;
