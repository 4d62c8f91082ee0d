// The file names of the back-end modules in the program folder: the one
// spelling of each, used by the library holder to load them and by the build
// to name them (cmake/K52ModuleFiles.cmake reads the K52_MODULE_ lines below;
// keep one definition a line, the name as a plain string).
//
// The simulator is built once per panel language: "K7dc44_SimuFBD_<n>", n from
// 0 to kSimulatorBuildCount - 1.
#pragma once

#define K52_MODULE_INTERF "K7dc4c_Interf"
#define K52_MODULE_MODLOG "K7dc41_ModLog"
#define K52_MODULE_SIMU_PREFIX "K7dc44_SimuFBD_"
#define K52_MODULE_COMPILATEUR "K7dc42_Compilateur"
#define K52_MODULE_MONITORING "K7dc43_Monitoring"
#define K52_MODULE_DECOMPILATEUR "K7dc45_decompilateur"
#define K52_MODULE_FORMAT "K7dc49_FormatDC46"
#define K52_MODULE_CHARGEUR "K7dc46_Chargeur"
#define K52_MODULE_COMM_SERIAL "K7dc47_Comm"
#define K52_MODULE_COMM_ETHERNET "K7DC48_Comm"

#define K52_MODULE_SUFFIX ".so"

inline constexpr int kSimulatorBuildCount = 5;
