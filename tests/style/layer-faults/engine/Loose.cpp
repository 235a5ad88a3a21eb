// A source outside the folders.
