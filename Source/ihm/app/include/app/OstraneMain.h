// The program: builds the shell's process-wide objects, wires the services
// that exist, starts up, runs the message loop and shuts down. Needs the
// QApplication of `main`; returns the process exit code.
#pragma once

int RunOstrane();
