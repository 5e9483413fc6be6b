// The plain-record acceptor in front of the field builder's general road.
//
// Nearly every record of a save/load/verify file is plain and valid; proving
// that takes a fraction of the work of reading, splitting and converting it
// the general way. The acceptor looks only at the bytes the stream already
// holds read ahead (it never reads, so the end of the file and read errors
// stay with the general road) and takes the comment and blank lines before a
// record and then the record, when it can prove the record valid: each line
// shorter than 64 characters and ended by its line feed within the record
// length; no control character, apostrophe or backslash; strings only as
// whole fields; every field within its definition (count, required, limits,
// lengths); the model, the option keyword and the name's first letter.
//
// It only accepts. A record it cannot prove is left unread at its first line
// for get_input_rec and parse_slv_record, which make every judgment and every
// report; a valid record gives no output on either road.
#pragma once

#include <cstdio>

namespace slv {

struct RecordDefinition;
struct slv_record;

// What the acceptor holds each field of the three record definitions to,
// read from the definitions once. Fields 1 to 3 are shorts, the others texts
// (plain_rules makes sure of it).
struct PlainFieldRule {
    bool required = false;
    int low = -32768, high = 32767;
    int max_len = 0;
};
struct PlainRules {
    bool usable = false;  // every field of a kind the acceptor knows
    int count[3] = {};    // fields of L/S, V, D
    PlainFieldRule field[3][7];
};

// The rules of the L/S, V and D definitions; not usable when a definition
// holds a field the acceptor does not know, so that every record takes the
// general road.
PlainRules plain_rules(const RecordDefinition (&defs)[3]);

// True: a record was taken, the builder's line and record counters stand
// where the general road leaves them, and record is filled as
// parse_slv_record fills a valid one. False: the record was not taken (the
// comment and blank lines before it may have been, counted).
bool accept_plain_record(std::FILE* file, const PlainRules& rules, slv_record& record);

}  // namespace slv
