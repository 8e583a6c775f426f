// The timing part of "test_generators" in releases 4.7 to 7.51.
#pragma once

#include <string>

// Texts of the eight timed runs, in the order they run; each line is the
// label, the elapsed milliseconds and "msec.".
inline constexpr const char* LIST_GENERATOR_TEST_LABELS[8] = {
    "GenerateCaptures, 10mln. generations: ",
    "GenerateNonCaptures, 10mln. generations: ",
    "GenerateCaptures/GenerateNonCaptures, 10mln. generations: ",
    "GenerateAllMovesVarnel, 10mln. generations: ",
    "GenerateCapturesVarnel, 10mln. generations: ",
    "GenerateNonCapturesVarnel, 10mln. generations: ",
    "GenerateCapturesVarnel/GenerateNonCapturesVarnel, 10mln. generations: ",
    "GenerateCaptures/GenerateNonCapturesVarnel, 10mln. generations: ",
};

// Sets up the test position on a board of its own (the game is not
// touched), writes its diagram and "Test of move generators:", then times
// `runs` calls of each generator or pair of generators and writes one line
// per run to standard output and the log. The driver passes 10,000,000;
// the labels say so whatever the count.
void TimeListGenerators(int runs);
