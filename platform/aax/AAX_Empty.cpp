// Keeps the library non-empty whatever else it holds.
