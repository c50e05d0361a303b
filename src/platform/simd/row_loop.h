// How the platform's pixel loops use the processor's vector units: one way for all of them.
//
// A row loop is a plain loop in select form: every element is read, computed or chosen, and
// stored, with no early exit and no branch on the data, over `__restrict` pointers. The compiler
// vectorises it. Marked KORVEL_ROW_LOOP, it is built twice where the compiler offers function
// multiversioning on x86-64, for AVX2 and for the x86-64 baseline (SSE2), and the dynamic loader
// picks one clone once, when the program loads, from what the processor reports. Nothing in our
// code tests the processor or holds a function pointer for it.
//
// Where the vectoriser cannot do a loop justice on one target (the x86-64 baseline has no 32-bit
// vector multiply, so the text blend's plain loop runs at half the speed of a 16-bit-lane form
// there), that target's version is written by hand as another version of the same function,
// marked KORVEL_ROW_BASELINE beside the plain loop marked KORVEL_ROW_AVX2, and the compiler's
// dispatch still chooses. Defining KORVEL_NO_MULTIVERSIONING builds the baseline alone.
//
// GCC vectorises a loop of unknown length at -O2 only with a cost model other than its default
// "very cheap" one, so the files that hold row loops are compiled with -fvect-cost-model=dynamic
// (CMakeLists.txt, KORVEL_ROW_LOOP_SOURCES).
#pragma once

#if defined(__x86_64__) && defined(__has_attribute) && !defined(KORVEL_NO_MULTIVERSIONING)
#if __has_attribute(target_clones) && __has_attribute(target)
#define KORVEL_MULTIVERSIONING 1
#define KORVEL_ROW_LOOP __attribute__((target_clones("avx2", "default")))
#define KORVEL_ROW_AVX2 __attribute__((target("avx2")))
#define KORVEL_ROW_BASELINE __attribute__((target("default")))
#endif
#endif
#if !defined(KORVEL_ROW_LOOP)
#define KORVEL_ROW_LOOP
#endif
