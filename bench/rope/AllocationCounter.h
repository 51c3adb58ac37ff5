#pragma once

/// Calls of the global operator new since the program started (this executable replaces it).
long ropeBenchAllocations();
