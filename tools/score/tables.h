// The scene's note tables as the score gives them, and the C++ source that
// compiles them in.
//
// Owns: nothing; pure functions of a parsed score.
// Depends on: score.h, scene/note_tables.h (the row record and its check).
// Threads: any.
#pragma once

#include "scene/note_tables.h"
#include "score.h"

#include <string>
#include <vector>

// The names of the three tables, in the order the source defines them.
extern const char *const table_names[3];

// One row and where in the score it comes from.
struct table_row {
    note_event event;
    int64_t position;  // milliticks
    int line;          // score line
};

// Every note of the parts marked with this table, in time order (notes of
// equal time in score order), closed by the end record.
std::vector<table_row> table_rows(const score &s, const std::string &table);

// Why these rows may not be compiled in, or "" when they may: a table must be
// well formed for its readers (ending with its end record, sorted, notes in
// 0..255), and every event must lie after 0 s with no two sharing both time
// and note.
std::string table_refusal(const std::vector<table_row> &rows);

// The whole of src/scene/note_tables.cpp, or "" with the reason in error.
std::string tables_source(const score &s, std::string &error);
