#pragma once
// The loop of marvenna-nmea: every line of a file through the sentence parser, then its row.
//
// WriteRows does both on the calling thread. WriteRowsPipelined gives the same bytes in the
// same blocks' order with the rows formatted on a second thread: the calling thread reads and
// parses (the parser's state is one sequence) and records, line by line, what the row shows
// of navState and gnssSky; the second thread keeps its own copy of those values up to date
// from the records and writes the rows from it. Records travel in blocks of lines through a
// bounded queue, so neither thread runs more than a few blocks ahead of the other. An input
// that ends within its first block is written on the calling thread, and no thread starts.

#include <cstddef>

#include "core/LineFile.h"
#include "tools/NmeaRows.h"

namespace marvenna::nmea {

struct RowOptions {
    bool withTarget = false;  // distance and course to navState's target after each GGA
    bool withOwn = false;     // the columns of the program's own sentences
    bool gnssSky = false;     // the multi-GNSS table as the satellites column
};

// The line room of trace replay, which reads recorded sentences with the same reader.
inline constexpr size_t LineRoom = 256;

// The header and one row per line of `file`, from navState and gnssSky as they are at the
// call (the target set, the geoid separation of the start). Stops reading once `sink` has
// failed. User-interface thread (the parser's).
void WriteRows(LineFile& file, RowSink& sink, const RowOptions& options);

// Lines a block of records carries.
inline constexpr size_t PipelineBlockLines = 4096;

// The same rows with the formatting on a second thread. `sink` is called from that thread
// alone (from the calling one when the input ends within the first block). Once `sink` has
// failed, reading stops within the few blocks already queued. `blockLines` (at least 1) is
// for tests.
void WriteRowsPipelined(LineFile& file, RowSink& sink, const RowOptions& options,
                        size_t blockLines = PipelineBlockLines);

}  // namespace marvenna::nmea
