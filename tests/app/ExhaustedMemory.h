#pragma once

// Makes memory run out where a run really allocates: the first allocation after the file layer
// next opens a file throws std::bad_alloc, as an exhausted heap would. One shot; the test
// binary that links ExhaustedMemory.cpp replaces the global operator new for this.

void ExhaustMemoryAfterNextOpen();
// Whether the armed failure has struck since it was armed.
bool MemoryWasExhausted();
