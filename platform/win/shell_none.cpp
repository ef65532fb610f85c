// The system provides the shell on Windows; nothing to build here.
