// The pseudo-random numbers of the book choice: 0..32767, reseeded from the
// tick count by "new" and "setboard". The engine keeps its own generator
// because the platform's rand() may return far more than 15 bits, and the
// choice's arithmetic (r / 32768 * total) needs exactly that range.
#pragma once

inline constexpr int BOOK_RANDOM_MAX = 32767;

void SeedBookRandom(unsigned seed);
// Next value in 0..BOOK_RANDOM_MAX.
int BookRandom();
