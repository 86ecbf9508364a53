#pragma once

namespace ov {

// How the server process keeps memory it has freed. The status documents
// handed to the consoles on every connect reach hundreds of kilobytes with a
// thousand workstations, and the store's engine takes scratch blocks of tens
// of kilobytes for every row it moves: both are kept for the next use instead
// of going back to the system and coming again (each return flushes the page
// tables of every processor). Called once, first thing in main.
void keepFreedMemoryForReuse();

} // namespace ov
