// Keeps the library non-empty before its sources exist.
