// The menu of the front panel: per state its screen, its action and its
// transitions in the order they are tried.
#include "StateTable.h"

namespace simu::panel {
namespace {

// Describes the whole front-panel menu as data. Each row of kRows gives a state the index of its
// first transition, an action and a screen number, and kTransitions holds the pairs of condition
// and target that lead out of it. The arrays are linked by position alone: a state's transitions
// run from its own start index up to the start index of the next row. A state whose only
// transition is pAlways does one action and passes on. Build_Screen reads the screen of the
// current state through Front_Panel_Table.
constexpr Transition kTransitions[] = {
    // 0
    {pKeyOkOrEsc, 2}, {pHasDisplayBlocks, 1}, {pExt1Present, 335},
    // 1
    {pCombiOkEsc, 2}, {pAlways, 0},
    // 2
    {pMenusUnrestricted, 4}, {pAlways, 13},
    // 3
    {pKeyEsc, 0}, {pKeyOkPush, 8}, {pKeyUpScroll, 4}, {pKeyDownScroll, 5},
    // 4
    {pKeyEsc, 0}, {pKeyOkPush, 13}, {pKeyUpScroll, 4}, {pKeyDownScroll, 3},
    // 5
    {pKeyEsc, 0}, {pKeyOkPush, 220}, {pKeyUpScroll, 3}, {pKeyDownScroll, 305},
    // 6
    {pKeyEsc, 307}, {pKeyOk, 7}, {pKeyUpScroll, 6}, {pKeyDownScroll, 308},
    // 7
    {pAlways, 307},
    // 8
    {pProgramRunning, 6}, {pKeyEsc, 307}, {pKeyOk, 9}, {pKeyUpScroll, 8}, {pKeyDownScroll, 10},
    // 9
    {pAlways, 307},
    // 10
    {pKeyEsc, 307}, {pKeyOk, 11}, {pKeyUpScroll, 8}, {pKeyDownScroll, 12},
    // 11
    {pAlways, 307},
    // 12
    {pKeyOkOrEsc, 307}, {pKeyUpScroll, 10}, {pKeyDownScroll, 12},
    // 13
    {pNoBlockFound, 14}, {pAlways, 16},
    // 14
    {pKeyOkOrEsc, 15},
    // 15
    {pMenusUnrestricted, 307}, {pAlways, 0},
    // 16
    {pEventIsDate, 18}, {pEventIsYearly, 19}, {pEventIsMonthly, 103}, {pEventIsWeekly, 115}, {pParamsAreList, 20}, {pParamsAreCam, 129}, {pAlways, 17},
    // 17
    {pKeyOkOrEsc, 15},
    // 18
    {pDateOrder0, 27}, {pDateOrder1, 43}, {pAlways, 59},
    // 19
    {pDateOrder0, 75}, {pAlways, 89},
    // 20
    {pKeyDownOneParam, 24}, {pKeyOk, 21}, {pKeyEsc, 15}, {pKeyUp, 24}, {pKeyDown, 22},
    // 21
    {pAlways, 16},
    // 22
    {pKeyOk, 23}, {pKeyEsc, 15}, {pKeyUp, 20}, {pKeyDown, 24},
    // 23
    {pAlways, 22},
    // 24
    {pKeyUpOneParam, 20}, {pKeyOk, 25}, {pKeyEsc, 15}, {pKeyUp, 22}, {pKeyDown, 20},
    // 25
    {pAlways, 24},
    // 26
    {pAlways, 135},
    // 27
    {pKeyOk, 28}, {pKeyEsc, 15}, {pKeyUp, 41}, {pKeyDown, 29},
    // 28
    {pAlways, 16},
    // 29
    {pKeyOk, 30}, {pKeyEsc, 15}, {pKeyUp, 27}, {pKeyDown, 31},
    // 30
    {pAlways, 26},
    // 31
    {pKeyOk, 32}, {pKeyEsc, 15}, {pKeyUp, 29}, {pKeyDown, 33},
    // 32
    {pAlways, 31},
    // 33
    {pKeyOk, 34}, {pKeyEsc, 15}, {pKeyUp, 31}, {pKeyDown, 35},
    // 34
    {pAlways, 33},
    // 35
    {pKeyOk, 36}, {pKeyEsc, 15}, {pKeyUp, 33}, {pKeyDown, 37},
    // 36
    {pAlways, 35},
    // 37
    {pKeyOk, 38}, {pKeyEsc, 15}, {pKeyUp, 35}, {pKeyDown, 39},
    // 38
    {pAlways, 37},
    // 39
    {pKeyOk, 40}, {pKeyEsc, 15}, {pKeyUp, 37}, {pKeyDown, 41},
    // 40
    {pAlways, 39},
    // 41
    {pKeyOk, 42}, {pKeyEsc, 15}, {pKeyUp, 39}, {pKeyDown, 27},
    // 42
    {pAlways, 41},
    // 43
    {pKeyOk, 44}, {pKeyEsc, 15}, {pKeyUp, 57}, {pKeyDown, 45},
    // 44
    {pAlways, 16},
    // 45
    {pKeyOk, 46}, {pKeyEsc, 15}, {pKeyUp, 43}, {pKeyDown, 47},
    // 46
    {pAlways, 26},
    // 47
    {pKeyOk, 48}, {pKeyEsc, 15}, {pKeyUp, 45}, {pKeyDown, 49},
    // 48
    {pAlways, 47},
    // 49
    {pKeyOk, 50}, {pKeyEsc, 15}, {pKeyUp, 47}, {pKeyDown, 51},
    // 50
    {pAlways, 49},
    // 51
    {pKeyOk, 52}, {pKeyEsc, 15}, {pKeyUp, 49}, {pKeyDown, 53},
    // 52
    {pAlways, 51},
    // 53
    {pKeyOk, 54}, {pKeyEsc, 15}, {pKeyUp, 51}, {pKeyDown, 55},
    // 54
    {pAlways, 53},
    // 55
    {pKeyOk, 56}, {pKeyEsc, 15}, {pKeyUp, 53}, {pKeyDown, 57},
    // 56
    {pAlways, 55},
    // 57
    {pKeyOk, 58}, {pKeyEsc, 15}, {pKeyUp, 55}, {pKeyDown, 43},
    // 58
    {pAlways, 57},
    // 59
    {pKeyOk, 60}, {pKeyEsc, 15}, {pKeyUp, 73}, {pKeyDown, 61},
    // 60
    {pAlways, 16},
    // 61
    {pKeyOk, 62}, {pKeyEsc, 15}, {pKeyUp, 59}, {pKeyDown, 63},
    // 62
    {pAlways, 26},
    // 63
    {pKeyOk, 64}, {pKeyEsc, 15}, {pKeyUp, 61}, {pKeyDown, 65},
    // 64
    {pAlways, 63},
    // 65
    {pKeyOk, 66}, {pKeyEsc, 15}, {pKeyUp, 63}, {pKeyDown, 67},
    // 66
    {pAlways, 65},
    // 67
    {pKeyOk, 68}, {pKeyEsc, 15}, {pKeyUp, 65}, {pKeyDown, 69},
    // 68
    {pAlways, 67},
    // 69
    {pKeyOk, 70}, {pKeyEsc, 15}, {pKeyUp, 67}, {pKeyDown, 71},
    // 70
    {pAlways, 69},
    // 71
    {pKeyOk, 72}, {pKeyEsc, 15}, {pKeyUp, 69}, {pKeyDown, 73},
    // 72
    {pAlways, 71},
    // 73
    {pKeyOk, 74}, {pKeyEsc, 15}, {pKeyUp, 71}, {pKeyDown, 59},
    // 74
    {pAlways, 73},
    // 75
    {pKeyOk, 76}, {pKeyEsc, 15}, {pKeyUp, 87}, {pKeyDown, 77},
    // 76
    {pAlways, 16},
    // 77
    {pKeyOk, 78}, {pKeyEsc, 15}, {pKeyUp, 75}, {pKeyDown, 79},
    // 78
    {pAlways, 26},
    // 79
    {pKeyOk, 80}, {pKeyEsc, 15}, {pKeyUp, 77}, {pKeyDown, 81},
    // 80
    {pAlways, 79},
    // 81
    {pKeyOk, 82}, {pKeyEsc, 15}, {pKeyUp, 79}, {pKeyDown, 83},
    // 82
    {pAlways, 81},
    // 83
    {pKeyOk, 84}, {pKeyEsc, 15}, {pKeyUp, 81}, {pKeyDown, 85},
    // 84
    {pAlways, 83},
    // 85
    {pKeyOk, 86}, {pKeyEsc, 15}, {pKeyUp, 83}, {pKeyDown, 87},
    // 86
    {pAlways, 85},
    // 87
    {pKeyOk, 88}, {pKeyEsc, 15}, {pKeyUp, 85}, {pKeyDown, 75},
    // 88
    {pAlways, 87},
    // 89
    {pKeyOk, 90}, {pKeyEsc, 15}, {pKeyUp, 101}, {pKeyDown, 91},
    // 90
    {pAlways, 16},
    // 91
    {pKeyOk, 92}, {pKeyEsc, 15}, {pKeyUp, 89}, {pKeyDown, 93},
    // 92
    {pAlways, 26},
    // 93
    {pKeyOk, 94}, {pKeyEsc, 15}, {pKeyUp, 91}, {pKeyDown, 95},
    // 94
    {pAlways, 93},
    // 95
    {pKeyOk, 96}, {pKeyEsc, 15}, {pKeyUp, 93}, {pKeyDown, 97},
    // 96
    {pAlways, 95},
    // 97
    {pKeyOk, 98}, {pKeyEsc, 15}, {pKeyUp, 95}, {pKeyDown, 99},
    // 98
    {pAlways, 97},
    // 99
    {pKeyOk, 100}, {pKeyEsc, 15}, {pKeyUp, 97}, {pKeyDown, 101},
    // 100
    {pAlways, 99},
    // 101
    {pKeyOk, 102}, {pKeyEsc, 15}, {pKeyUp, 99}, {pKeyDown, 89},
    // 102
    {pAlways, 101},
    // 103
    {pKeyOk, 104}, {pKeyEsc, 15}, {pKeyUp, 113}, {pKeyDown, 105},
    // 104
    {pAlways, 16},
    // 105
    {pKeyOk, 106}, {pKeyEsc, 15}, {pKeyUp, 103}, {pKeyDown, 107},
    // 106
    {pAlways, 26},
    // 107
    {pKeyOk, 108}, {pKeyEsc, 15}, {pKeyUp, 105}, {pKeyDown, 109},
    // 108
    {pAlways, 107},
    // 109
    {pKeyOk, 110}, {pKeyEsc, 15}, {pKeyUp, 107}, {pKeyDown, 111},
    // 110
    {pAlways, 109},
    // 111
    {pKeyOk, 112}, {pKeyEsc, 15}, {pKeyUp, 109}, {pKeyDown, 113},
    // 112
    {pAlways, 111},
    // 113
    {pKeyOk, 114}, {pKeyEsc, 15}, {pKeyUp, 111}, {pKeyDown, 103},
    // 114
    {pAlways, 113},
    // 115
    {pKeyOk, 116}, {pKeyEsc, 15}, {pKeyUp, 127}, {pKeyDown, 117},
    // 116
    {pAlways, 16},
    // 117
    {pKeyOk, 118}, {pKeyEsc, 15}, {pKeyUp, 115}, {pKeyDown, 119},
    // 118
    {pAlways, 26},
    // 119
    {pKeyOk, 120}, {pKeyEsc, 15}, {pKeyUp, 117}, {pKeyDown, 121},
    // 120
    {pAlways, 119},
    // 121
    {pKeyOk, 122}, {pKeyEsc, 15}, {pKeyUp, 119}, {pKeyDown, 123},
    // 122
    {pAlways, 121},
    // 123
    {pKeyOk, 124}, {pKeyEsc, 15}, {pKeyUp, 121}, {pKeyDown, 125},
    // 124
    {pAlways, 123},
    // 125
    {pKeyOk, 126}, {pKeyEsc, 15}, {pKeyUp, 123}, {pKeyDown, 127},
    // 126
    {pAlways, 125},
    // 127
    {pKeyOk, 128}, {pKeyEsc, 15}, {pKeyUp, 125}, {pKeyDown, 115},
    // 128
    {pAlways, 127},
    // 129
    {pKeyOk, 130}, {pKeyEsc, 15}, {pKeyUp, 133}, {pKeyDown, 131},
    // 130
    {pAlways, 16},
    // 131
    {pKeyOk, 132}, {pKeyEsc, 15}, {pKeyUp, 129}, {pKeyDown, 133},
    // 132
    {pAlways, 131},
    // 133
    {pKeyOk, 134}, {pKeyEsc, 15}, {pKeyUp, 131}, {pKeyDown, 129},
    // 134
    {pAlways, 133},
    // 135
    {pEventIsDate, 136}, {pEventIsYearly, 137}, {pEventIsMonthly, 105}, {pEventIsWeekly, 117},
    // 136
    {pDateOrder0, 29}, {pDateOrder1, 45}, {pAlways, 61},
    // 137
    {pDateOrder0, 77}, {pAlways, 91},
    // 138
    {pKeyEsc, 143}, {pKeyOk, 142}, {pKeyUp, 140}, {pKeyDown, 141},
    // 139
    {pAlways, 138},
    // 140
    {pAlways, 138},
    // 141
    {pAlways, 138},
    // 142
    {pAlways, 143},
    // 143
    {pKeyOkOrEsc, 148}, {pKeyUp, 145}, {pKeyDown, 146},
    // 144
    {pKeyOkOrEsc, 148}, {pKeyUp, 145}, {pKeyDown, 146},
    // 145
    {pKeyEsc, 148}, {pKeyOk, 147}, {pKeyUp, 145}, {pKeyDown, 146},
    // 146
    {pKeyEsc, 148}, {pKeyOk, 147}, {pKeyUp, 145}, {pKeyDown, 146},
    // 147
    {pAlways, 148},
    // 148
    {pKeyOkOrEsc, 153}, {pKeyUp, 150}, {pKeyDown, 151},
    // 149
    {pKeyOkOrEsc, 153}, {pKeyUp, 150}, {pKeyDown, 151},
    // 150
    {pKeyEsc, 153}, {pKeyOk, 152}, {pKeyUp, 150}, {pKeyDown, 151},
    // 151
    {pKeyEsc, 153}, {pKeyOk, 152}, {pKeyUp, 150}, {pKeyDown, 151},
    // 152
    {pAlways, 153},
    // 153
    {pKeyEsc, 170}, {pKeyOk, 157}, {pKeyUp, 155}, {pKeyDown, 156},
    // 154
    {pKeyEsc, 170}, {pKeyOk, 157}, {pKeyUp, 155}, {pKeyDown, 156},
    // 155
    {pKeyEsc, 170}, {pKeyOk, 157}, {pKeyUp, 155}, {pKeyDown, 156},
    // 156
    {pKeyEsc, 170}, {pKeyOk, 157}, {pKeyUp, 155}, {pKeyDown, 156},
    // 157
    {pKeyEsc, 170}, {pKeyOk, 160}, {pKeyUp, 158}, {pKeyDown, 159},
    // 158
    {pKeyEsc, 170}, {pKeyOk, 160}, {pKeyUp, 158}, {pKeyDown, 159},
    // 159
    {pKeyEsc, 170}, {pKeyOk, 160}, {pKeyUp, 158}, {pKeyDown, 159},
    // 160
    {pKeyEsc, 170}, {pKeyOk, 163}, {pKeyUp, 161}, {pKeyDown, 162},
    // 161
    {pKeyEsc, 170}, {pKeyOk, 163}, {pKeyUp, 161}, {pKeyDown, 162},
    // 162
    {pKeyEsc, 170}, {pKeyOk, 163}, {pKeyUp, 161}, {pKeyDown, 162},
    // 163
    {pKeyEsc, 170}, {pKeyOk, 166}, {pKeyUp, 164}, {pKeyDown, 165},
    // 164
    {pKeyEsc, 170}, {pKeyOk, 166}, {pKeyUp, 164}, {pKeyDown, 165},
    // 165
    {pKeyEsc, 170}, {pKeyOk, 166}, {pKeyUp, 164}, {pKeyDown, 165},
    // 166
    {pKeyEsc, 170}, {pKeyOk, 169}, {pKeyUp, 167}, {pKeyDown, 168},
    // 167
    {pKeyEsc, 170}, {pKeyOk, 169}, {pKeyUp, 167}, {pKeyDown, 168},
    // 168
    {pKeyEsc, 170}, {pKeyOk, 169}, {pKeyUp, 167}, {pKeyDown, 168},
    // 169
    {pAlways, 170},
    // 170
    {pKeyEsc, 193}, {pKeyOk, 174}, {pKeyUp, 172}, {pKeyDown, 173},
    // 171
    {pKeyEsc, 193}, {pKeyOk, 174}, {pKeyUp, 172}, {pKeyDown, 173},
    // 172
    {pKeyEsc, 193}, {pKeyOk, 174}, {pKeyUp, 172}, {pKeyDown, 173},
    // 173
    {pKeyEsc, 193}, {pKeyOk, 174}, {pKeyUp, 172}, {pKeyDown, 173},
    // 174
    {pKeyEsc, 193}, {pKeyOk, 177}, {pKeyUp, 175}, {pKeyDown, 176},
    // 175
    {pKeyEsc, 193}, {pKeyOk, 177}, {pKeyUp, 175}, {pKeyDown, 176},
    // 176
    {pKeyEsc, 193}, {pKeyOk, 177}, {pKeyUp, 175}, {pKeyDown, 176},
    // 177
    {pKeyEsc, 193}, {pKeyOk, 180}, {pKeyUp, 178}, {pKeyDown, 179},
    // 178
    {pKeyEsc, 193}, {pKeyOk, 180}, {pKeyUp, 178}, {pKeyDown, 179},
    // 179
    {pKeyEsc, 193}, {pKeyOk, 180}, {pKeyUp, 178}, {pKeyDown, 179},
    // 180
    {pKeyEsc, 193}, {pKeyOk, 183}, {pKeyUp, 181}, {pKeyDown, 182},
    // 181
    {pKeyEsc, 193}, {pKeyOk, 183}, {pKeyUp, 181}, {pKeyDown, 182},
    // 182
    {pKeyEsc, 193}, {pKeyOk, 183}, {pKeyUp, 181}, {pKeyDown, 182},
    // 183
    {pKeyEsc, 193}, {pKeyOk, 186}, {pKeyUp, 184}, {pKeyDown, 185},
    // 184
    {pKeyEsc, 193}, {pKeyOk, 186}, {pKeyUp, 184}, {pKeyDown, 185},
    // 185
    {pKeyEsc, 193}, {pKeyOk, 186}, {pKeyUp, 184}, {pKeyDown, 185},
    // 186
    {pKeyEsc, 193}, {pKeyOk, 189}, {pKeyUp, 187}, {pKeyDown, 188},
    // 187
    {pKeyEsc, 193}, {pKeyOk, 189}, {pKeyUp, 187}, {pKeyDown, 188},
    // 188
    {pKeyEsc, 193}, {pKeyOk, 189}, {pKeyUp, 187}, {pKeyDown, 188},
    // 189
    {pKeyEsc, 193}, {pKeyOk, 192}, {pKeyUp, 190}, {pKeyDown, 191},
    // 190
    {pKeyEsc, 193}, {pKeyOk, 192}, {pKeyUp, 190}, {pKeyDown, 191},
    // 191
    {pKeyEsc, 193}, {pKeyOk, 192}, {pKeyUp, 190}, {pKeyDown, 191},
    // 192
    {pAlways, 193},
    // 193
    {pKeyEsc, 204}, {pKeyOk, 197}, {pKeyUp, 195}, {pKeyDown, 196},
    // 194
    {pKeyEsc, 204}, {pKeyOk, 197}, {pKeyUp, 195}, {pKeyDown, 196},
    // 195
    {pKeyEsc, 204}, {pKeyOk, 197}, {pKeyUp, 195}, {pKeyDown, 196},
    // 196
    {pKeyEsc, 204}, {pKeyOk, 197}, {pKeyUp, 195}, {pKeyDown, 196},
    // 197
    {pKeyEsc, 204}, {pKeyOk, 200}, {pKeyUp, 198}, {pKeyDown, 199},
    // 198
    {pKeyEsc, 204}, {pKeyOk, 200}, {pKeyUp, 198}, {pKeyDown, 199},
    // 199
    {pKeyEsc, 204}, {pKeyOk, 200}, {pKeyUp, 198}, {pKeyDown, 199},
    // 200
    {pKeyEsc, 204}, {pKeyOk, 203}, {pKeyUp, 201}, {pKeyDown, 202},
    // 201
    {pKeyEsc, 204}, {pKeyOk, 203}, {pKeyUp, 201}, {pKeyDown, 202},
    // 202
    {pKeyEsc, 204}, {pKeyOk, 203}, {pKeyUp, 201}, {pKeyDown, 202},
    // 203
    {pAlways, 204},
    // 204
    {pKeyEsc, 212}, {pKeyOk, 208}, {pKeyUp, 206}, {pKeyDown, 207},
    // 205
    {pKeyEsc, 212}, {pKeyOk, 208}, {pKeyUp, 206}, {pKeyDown, 207},
    // 206
    {pKeyEsc, 212}, {pKeyOk, 208}, {pKeyUp, 206}, {pKeyDown, 207},
    // 207
    {pKeyEsc, 212}, {pKeyOk, 208}, {pKeyUp, 206}, {pKeyDown, 207},
    // 208
    {pKeyEsc, 212}, {pKeyOk, 211}, {pKeyUp, 209}, {pKeyDown, 210},
    // 209
    {pKeyEsc, 212}, {pKeyOk, 211}, {pKeyUp, 209}, {pKeyDown, 210},
    // 210
    {pKeyEsc, 212}, {pKeyOk, 211}, {pKeyUp, 209}, {pKeyDown, 210},
    // 211
    {pAlways, 212},
    // 212
    {pKeyEsc, 307}, {pKeyOk, 215}, {pKeyUp, 224}, {pKeyDown, 220},
    // 213
    {pKeyEsc, 307}, {pKeyOkPush, 214}, {pKeyUpScroll, 224}, {pKeyDownScroll, 350},
    // 214
    {pKeyEsc, 307}, {pKeyOkPush, 215}, {pKeyUpScroll, 214}, {pKeyDownScroll, 216},
    // 215
    {pKeyOkOrEsc, 307},
    // 216
    {pKeyEsc, 307}, {pKeyOkPush, 217}, {pKeyUpScroll, 214}, {pKeyDownScroll, 218},
    // 217
    {pKeyOkOrEsc, 307},
    // 218
    {pKeyEsc, 307}, {pKeyOkPush, 219}, {pKeyUpScroll, 216}, {pKeyDownScroll, 218},
    // 219
    {pKeyOkOrEsc, 307},
    // 220
    {pKeyEsc, 307}, {pKeyOkPush, 221}, {pKeyUpScroll, 220}, {pKeyDownScroll, 224},
    // 221
    {pKeyEsc, 307}, {pKeyOkPush, 222}, {pKeyUpScroll, 221}, {pKeyDownScroll, 223},
    // 222
    {pDateOrder0, 227}, {pDateOrder1, 241}, {pAlways, 255},
    // 223
    {pKeyEsc, 307}, {pKeyOkPush, 269}, {pKeyUpScroll, 221}, {pKeyDownScroll, 223},
    // 224
    {pKeyEsc, 307}, {pKeyOkPush, 225}, {pKeyUpScroll, 220}, {pKeyDownScroll, 213},
    // 225
    {pKeyEsc, 307}, {pKeyOk, 226},
    // 226
    {pAlways, 307},
    // 227
    {pKeyEsc, 307}, {pKeyOk, 228}, {pKeyUp, 239}, {pKeyDown, 229},
    // 228
    {pAlways, 227},
    // 229
    {pKeyEsc, 307}, {pKeyOk, 230}, {pKeyUp, 227}, {pKeyDown, 231},
    // 230
    {pAlways, 229},
    // 231
    {pKeyEsc, 307}, {pKeyOk, 232}, {pKeyUp, 229}, {pKeyDown, 233},
    // 232
    {pAlways, 231},
    // 233
    {pKeyEsc, 307}, {pKeyOk, 234}, {pKeyUp, 231}, {pKeyDown, 235},
    // 234
    {pAlways, 233},
    // 235
    {pKeyEsc, 307}, {pKeyOk, 236}, {pKeyUp, 233}, {pKeyDown, 237},
    // 236
    {pAlways, 235},
    // 237
    {pKeyEsc, 307}, {pKeyOk, 238}, {pKeyUp, 235}, {pKeyDown, 239},
    // 238
    {pAlways, 237},
    // 239
    {pKeyEsc, 307}, {pKeyOk, 240}, {pKeyUp, 237}, {pKeyDown, 227},
    // 240
    {pAlways, 239},
    // 241
    {pKeyEsc, 307}, {pKeyOk, 242}, {pKeyUp, 253}, {pKeyDown, 243},
    // 242
    {pAlways, 241},
    // 243
    {pKeyEsc, 307}, {pKeyOk, 244}, {pKeyUp, 241}, {pKeyDown, 245},
    // 244
    {pAlways, 243},
    // 245
    {pKeyEsc, 307}, {pKeyOk, 246}, {pKeyUp, 243}, {pKeyDown, 247},
    // 246
    {pAlways, 245},
    // 247
    {pKeyEsc, 307}, {pKeyOk, 248}, {pKeyUp, 245}, {pKeyDown, 249},
    // 248
    {pAlways, 247},
    // 249
    {pKeyEsc, 307}, {pKeyOk, 250}, {pKeyUp, 247}, {pKeyDown, 251},
    // 250
    {pAlways, 249},
    // 251
    {pKeyEsc, 307}, {pKeyOk, 252}, {pKeyUp, 249}, {pKeyDown, 253},
    // 252
    {pAlways, 251},
    // 253
    {pKeyEsc, 307}, {pKeyOk, 254}, {pKeyUp, 251}, {pKeyDown, 241},
    // 254
    {pAlways, 253},
    // 255
    {pKeyEsc, 307}, {pKeyOk, 256}, {pKeyUp, 267}, {pKeyDown, 257},
    // 256
    {pAlways, 255},
    // 257
    {pKeyEsc, 307}, {pKeyOk, 258}, {pKeyUp, 255}, {pKeyDown, 259},
    // 258
    {pAlways, 257},
    // 259
    {pKeyEsc, 307}, {pKeyOk, 260}, {pKeyUp, 257}, {pKeyDown, 261},
    // 260
    {pAlways, 259},
    // 261
    {pKeyEsc, 307}, {pKeyOk, 262}, {pKeyUp, 259}, {pKeyDown, 263},
    // 262
    {pAlways, 261},
    // 263
    {pKeyEsc, 307}, {pKeyOk, 264}, {pKeyUp, 261}, {pKeyDown, 265},
    // 264
    {pAlways, 263},
    // 265
    {pKeyEsc, 307}, {pKeyOk, 266}, {pKeyUp, 263}, {pKeyDown, 267},
    // 266
    {pAlways, 265},
    // 267
    {pKeyEsc, 307}, {pKeyOk, 268}, {pKeyUp, 265}, {pKeyDown, 255},
    // 268
    {pAlways, 267},
    // 269
    {pAlways, 270},
    // 270
    {pKeyEsc, 281}, {pKeyOk, 272}, {pDstDisabled, 270}, {pKeyUp, 277}, {pKeyDown, 275},
    // 271
    {pAlways, 270},
    // 272
    {pAlways, 271},
    // 273
    {pKeyEsc, 281}, {pKeyOk, 274}, {pKeyUp, 275}, {pKeyDown, 279},
    // 274
    {pAlways, 273},
    // 275
    {pKeyEsc, 281}, {pKeyOk, 276}, {pKeyUp, 270}, {pKeyDown, 273},
    // 276
    {pAlways, 275},
    // 277
    {pKeyEsc, 281}, {pKeyOk, 278}, {pKeyUp, 279}, {pKeyDown, 270},
    // 278
    {pAlways, 277},
    // 279
    {pKeyEsc, 281}, {pKeyOk, 280}, {pKeyUp, 273}, {pKeyDown, 277},
    // 280
    {pAlways, 279},
    // 281
    {pAlways, 307},
    // 282
    {pDisplayExit, 301}, {pHasEditableFields, 283}, {pKeyEsc, 302},
    // 283
    {pKeyEsc, 302}, {pKeyOk, 284}, {pDisplayExit, 301}, {pKeyUp, 299}, {pKeyDownOrPastLast, 300},
    // 284
    {pAlways, 283},
    // 285
    {pKeyEsc, 302}, {pKeyOk, 286}, {pDisplayExit, 301}, {pKeyUp, 283}, {pKeyDownOrPastLast, 300},
    // 286
    {pAlways, 285},
    // 287
    {pKeyEsc, 302}, {pKeyOk, 288}, {pDisplayExit, 301}, {pKeyUp, 285}, {pKeyDownOrPastLast, 300},
    // 288
    {pAlways, 287},
    // 289
    {pKeyEsc, 302}, {pKeyOk, 290}, {pDisplayExit, 301}, {pKeyUp, 287}, {pKeyDownOrPastLast, 300},
    // 290
    {pAlways, 289},
    // 291
    {pKeyEsc, 302}, {pKeyOk, 292}, {pDisplayExit, 301}, {pKeyUp, 289}, {pKeyDownOrPastLast, 300},
    // 292
    {pAlways, 291},
    // 293
    {pKeyEsc, 302}, {pKeyOk, 294}, {pDisplayExit, 301}, {pKeyUp, 291}, {pKeyDownOrPastLast, 300},
    // 294
    {pAlways, 293},
    // 295
    {pKeyEsc, 302}, {pKeyOk, 296}, {pDisplayExit, 301}, {pKeyUp, 293}, {pKeyDownOrPastLast, 300},
    // 296
    {pAlways, 295},
    // 297
    {pKeyEsc, 302}, {pKeyOk, 298}, {pDisplayExit, 301}, {pKeyUp, 295}, {pKeyDownOrPastLast, 300},
    // 298
    {pAlways, 297},
    // 299
    {pAlways, 300},
    // 300
    {pNoEditableFields, 282}, {pFieldIs0, 283}, {pFieldIs1, 285}, {pFieldIs2, 287}, {pFieldIs3, 289}, {pFieldIs4, 291}, {pFieldIs5, 293}, {pFieldIs6, 295}, {pFieldIs7, 297}, {pFieldIs8, 341}, {pFieldIs9, 343}, {pFieldIs10, 345}, {pFieldIs11, 347},
    // 301
    {pNoKeyHeld, 282},
    // 302
    {pNoKeyHeld, 282}, {pExt1Present, 337},
    // 303
    {pNoKeyHeld, 282}, {pExt2Present, 338}, {pExt1Absent, 302}, {pCombiEscUp, 337},
    // 304
    {pNoKeyHeld, 282}, {pExt1Absent, 302}, {pExt2Absent, 303}, {pCombiEscUp, 303},
    // 305
    {pKeyEsc, 0}, {pKeyUpScroll, 5}, {pKeyDownScroll, 306}, {pInterfaceMenuLocked, 305}, {pKeyOkPush, 339},
    // 306
    {pKeyEsc, 0}, {pKeyUpScroll, 305}, {pCommMenuLocked, 306}, {pKeyOkPush, 349},
    // 307
    {pNever, 307},
    // 308
    {pKeyOkOrEsc, 307}, {pKeyUpScroll, 6}, {pKeyDownScroll, 308},
    // 309
    {pKeyEsc, 307}, {pKeyOkPush, 315}, {pKeyUpScroll, 349}, {pKeyDownScroll, 310},
    // 310
    {pKeyEsc, 307}, {pKeyUpScroll, 349}, {pKeyDownScroll, 310}, {pKeyOkPush, 311},
    // 311
    {pKeyEsc, 307}, {pKeyOkPush, 317}, {pKeyUpScroll, 311}, {pKeyDownScroll, 312},
    // 312
    {pKeyEsc, 307}, {pKeyOkPush, 318}, {pKeyUpScroll, 311}, {pKeyDownScroll, 313},
    // 313
    {pKeyEsc, 307}, {pKeyOkPush, 319}, {pKeyUpScroll, 312}, {pKeyDownScroll, 314},
    // 314
    {pKeyEsc, 307}, {pKeyOkPush, 320}, {pKeyUpScroll, 313}, {pKeyDownScroll, 316},
    // 315
    {pKeyEsc, 307}, {pKeyOkPush, 321}, {pKeyUpScroll, 315}, {pKeyDownScroll, 315},
    // 316
    {pKeyEsc, 307}, {pKeyOkPush, 329}, {pKeyUpScroll, 314}, {pKeyDownScroll, 316},
    // 317
    {pKeyOkOrEsc, 307},
    // 318
    {pKeyOkOrEsc, 307},
    // 319
    {pKeyOkOrEsc, 307},
    // 320
    {pKeyOkOrEsc, 307},
    // 321
    {pKeyEsc, 332}, {pKeyOk, 325}, {pKeyUp, 322}, {pKeyDown, 330},
    // 322
    {pKeyEsc, 332}, {pKeyOk, 326}, {pKeyUp, 323}, {pKeyDown, 321},
    // 323
    {pKeyEsc, 332}, {pKeyOk, 327}, {pKeyUp, 324}, {pKeyDown, 322},
    // 324
    {pKeyEsc, 332}, {pKeyOk, 328}, {pKeyUp, 330}, {pKeyDown, 323},
    // 325
    {pAlways, 321},
    // 326
    {pAlways, 322},
    // 327
    {pAlways, 323},
    // 328
    {pAlways, 324},
    // 329
    {pKeyOkOrEsc, 307},
    // 330
    {pKeyEsc, 307}, {pKeyOk, 331}, {pKeyUp, 321}, {pKeyDown, 324},
    // 331
    {pAlways, 307},
    // 332
    {pAlways, 307},
    // 333
    {pKeyOkOrEsc, 2}, {pHasDisplayBlocks, 1}, {pExt1Absent, 0}, {pExt2Absent, 336}, {pKeyUp, 335}, {pKeyDown, 334},
    // 334
    {pKeyOkOrEsc, 2}, {pHasDisplayBlocks, 1}, {pExt1Absent, 0}, {pExt2Absent, 336}, {pKeyUp, 333},
    // 335
    {pKeyOkOrEsc, 2}, {pHasDisplayBlocks, 1}, {pExt1Absent, 0}, {pKeyDown, 336},
    // 336
    {pKeyOkOrEsc, 2}, {pHasDisplayBlocks, 1}, {pExt2Present, 333}, {pExt1Absent, 0}, {pKeyUp, 0},
    // 337
    {pNoKeyHeld, 282}, {pExt1Absent, 302}, {pCombiEscDown, 303},
    // 338
    {pNoKeyHeld, 282}, {pExt1Absent, 302}, {pExt2Absent, 303}, {pCombiEscUp, 337}, {pCombiEscDown, 304},
    // 339
    {pKeyEsc, 307}, {pKeyOk, 340},
    // 340
    {pAlways, 339},
    // 341
    {pKeyEsc, 302}, {pKeyOk, 342}, {pDisplayExit, 301}, {pKeyUp, 297}, {pKeyDownOrPastLast, 300},
    // 342
    {pAlways, 341},
    // 343
    {pKeyEsc, 302}, {pKeyOk, 344}, {pDisplayExit, 301}, {pKeyUp, 341}, {pKeyDownOrPastLast, 300},
    // 344
    {pAlways, 343},
    // 345
    {pKeyEsc, 302}, {pKeyOk, 346}, {pDisplayExit, 301}, {pKeyUp, 343}, {pKeyDownOrPastLast, 300},
    // 346
    {pAlways, 345},
    // 347
    {pKeyEsc, 302}, {pKeyOk, 348}, {pDisplayExit, 301}, {pKeyUp, 345}, {pKeyDownOrPastLast, 300},
    // 348
    {pAlways, 347},
    // 349
    {pGprsVariant, 309}, {pEthernetVariant, 400}, {pAlways, 307},
    // 350
    {pKeyEsc, 307}, {pKeyOkPush, 352}, {pKeyUpScroll, 213}, {pKeyDownScroll, 350},
    // 351
    {pKeyEsc, 307}, {pKeyOkPush, 353}, {pKeyUpScroll, 407}, {pKeyDownScroll, 380},
    // 352
    {pKeyEsc, 307}, {pKeyOk, 399}, {pKeyUp, 374}, {pKeyDown, 372},
    // 353
    {pKeyEsc, 307}, {pKeyOk, 382}, {pKeyUp, 357}, {pKeyDown, 374},
    // 354
    {pKeyEsc, 307}, {pKeyOk, 382}, {pKeyUp, 357}, {pKeyDown, 374},
    // 355
    {pKeyEsc, 307}, {pKeyOk, 382}, {pKeyUp, 357}, {pKeyDown, 374},
    // 356
    {pKeyEsc, 307}, {pKeyOk, 382}, {pKeyUp, 357}, {pKeyDown, 374},
    // 357
    {pKeyEsc, 307}, {pKeyOk, 383}, {pKeyUp, 358}, {pKeyDownSelIp, 353}, {pKeyDownSelMask, 354}, {pKeyDownSelGateway, 355}, {pKeyDownSelLabel, 356},
    // 358
    {pKeyEsc, 307}, {pKeyOk, 384}, {pKeyUp, 359}, {pKeyDown, 357},
    // 359
    {pKeyEsc, 307}, {pKeyOk, 385}, {pKeyUp, 360}, {pKeyDown, 358},
    // 360
    {pKeyEsc, 307}, {pKeyOk, 386}, {pKeyUp, 361}, {pKeyDown, 359},
    // 361
    {pKeyEsc, 307}, {pKeyOk, 387}, {pKeyUp, 362}, {pKeyDown, 360},
    // 362
    {pKeyEsc, 307}, {pKeyOk, 388}, {pKeyUp, 363}, {pKeyDown, 361},
    // 363
    {pKeyEsc, 307}, {pKeyOk, 389}, {pKeyUp, 364}, {pKeyDown, 362},
    // 364
    {pKeyEsc, 307}, {pKeyOk, 390}, {pKeyUp, 365}, {pKeyDown, 363},
    // 365
    {pKeyEsc, 307}, {pKeyOk, 391}, {pKeyUp, 366}, {pKeyDown, 364},
    // 366
    {pKeyEsc, 307}, {pKeyOk, 392}, {pKeyUp, 367}, {pKeyDown, 365},
    // 367
    {pKeyEsc, 307}, {pKeyOk, 393}, {pKeyUpNotLabel, 374}, {pKeyUpSelLabel, 368}, {pKeyDown, 366},
    // 368
    {pKeyEsc, 307}, {pKeyOk, 394}, {pKeyUp, 369}, {pKeyDown, 367},
    // 369
    {pKeyEsc, 307}, {pKeyOk, 395}, {pKeyUp, 370}, {pKeyDown, 368},
    // 370
    {pKeyEsc, 307}, {pKeyOk, 396}, {pKeyUp, 371}, {pKeyDown, 369},
    // 371
    {pKeyEsc, 307}, {pKeyOk, 397}, {pKeyUp, 372}, {pKeyDown, 370},
    // 372
    {pKeyEsc, 307}, {pKeyOk, 398}, {pKeyUp, 373}, {pKeyDown, 371},
    // 373
    {pKeyEsc, 307}, {pKeyOk, 399}, {pKeyUp, 374}, {pKeyDown, 372},
    // 374
    {pKeyEsc, 307}, {pKeyOk, 375}, {pKeyUpSelIp, 353}, {pKeyUpSelMask, 354}, {pKeyUpSelGateway, 355}, {pKeyUpSelLabel, 356}, {pKeyDownSelLabel, 352}, {pKeyDown, 367},
    // 375
    {pAddressDigitsValid, 376}, {pSelIp, 377}, {pSelMask, 378}, {pSelGateway, 379}, {pAlways, 307},
    // 376
    {pAlways, 307},
    // 377
    {pKeyOk, 353},
    // 378
    {pKeyOk, 354},
    // 379
    {pKeyOk, 355},
    // 380
    {pKeyEsc, 307}, {pKeyOkPush, 354}, {pKeyUpScroll, 351}, {pKeyDownScroll, 381},
    // 381
    {pKeyEsc, 307}, {pKeyOkPush, 355}, {pKeyUpScroll, 380}, {pKeyDownScroll, 381},
    // 382
    {pSelIp, 353}, {pSelMask, 354}, {pSelGateway, 355}, {pSelLabel, 356}, {pAlways, 307},
    // 383
    {pAlways, 357},
    // 384
    {pAlways, 358},
    // 385
    {pAlways, 359},
    // 386
    {pAlways, 360},
    // 387
    {pAlways, 361},
    // 388
    {pAlways, 362},
    // 389
    {pAlways, 363},
    // 390
    {pAlways, 364},
    // 391
    {pAlways, 365},
    // 392
    {pAlways, 366},
    // 393
    {pAlways, 367},
    // 394
    {pAlways, 368},
    // 395
    {pAlways, 369},
    // 396
    {pAlways, 370},
    // 397
    {pAlways, 371},
    // 398
    {pAlways, 372},
    // 399
    {pSelLabel, 352}, {pAlways, 373},
    // 400
    {pKeyEsc, 307}, {pKeyOkPush, 401}, {pKeyUpScroll, 400}, {pKeyDownScroll, 405},
    // 401
    {pAddrModeDynamic, 402}, {pAddrModeStatic, 404}, {pAlways, 307},
    // 402
    {pKeyOk, 403}, {pKeyEsc, 307},
    // 403
    {pAlways, 307},
    // 404
    {pKeyOk, 403}, {pKeyEsc, 307},
    // 405
    {pKeyEsc, 307}, {pKeyOkPush, 406}, {pKeyUpScroll, 400}, {pKeyDownScroll, 405},
    // 406
    {pAddrModeDynamic, 408}, {pAddrModeStatic, 407}, {pAlways, 307},
    // 407
    {pKeyEsc, 307}, {pKeyOkPush, 412}, {pKeyUpScroll, 407}, {pKeyDownScroll, 351},
    // 408
    {pKeyEsc, 307}, {pKeyOkPush, 412}, {pKeyUpScroll, 408}, {pKeyDownScroll, 409},
    // 409
    {pKeyEsc, 307}, {pKeyOkPush, 413}, {pKeyUpScroll, 408}, {pKeyDownScroll, 410},
    // 410
    {pKeyEsc, 307}, {pKeyOkPush, 414}, {pKeyUpScroll, 409}, {pKeyDownScroll, 411},
    // 411
    {pKeyEsc, 307}, {pKeyOkPush, 415}, {pKeyUpScroll, 410}, {pKeyDownScroll, 411},
    // 412
    {pKeyOkOrEsc, 307},
    // 413
    {pAlways, 416},
    // 414
    {pAlways, 417},
    // 415
    {pAlways, 418},
    // 416
    {pKeyOkOrEsc, 307}, {pAlways, 416},
    // 417
    {pKeyOkOrEsc, 307}, {pAlways, 417},
    // 418
    {pKeyOkOrEsc, 307}, {pAlways, 418},
};
// The number must equal the start index in the last row of kRows. A transition added to state 2
// moves the start of each row from 3 on by one, and all of those rows have to be changed. This
// check compares only the total, so it finds a forgotten count but not a start index that is wrong
// in the middle.
static_assert(std::size(kTransitions) == 1201);

// The columns are start index, action and screen. State 0 starts at 0 and has three transitions,
// so state 1 starts at 3; it has two, so state 2 starts at 5. The end row is not a state of its
// own: it closes the range of state 418, which runs from 1199 to 1201 and so has two transitions.
// The row's position is the state number, and the targets in kTransitions depend on it.
constexpr StateRow kRows[] = {
    {0, aHomeReset, 3},  // 0
    {3, aEnterDisplayBlocks, 0},  // 1
    {5, aNoOperation, 2},  // 2
    {7, aListMode, 4},  // 3
    {11, aListMode, 4},  // 4
    {15, aListMode, 4},  // 5
    {19, aNoOperation, 5},  // 6
    {23, aStopProgram, 2},  // 7
    {24, aListMode, 6},  // 8
    {29, aRunWithReset, 2},  // 9
    {30, aListMode, 6},  // 10
    {34, aRunWithoutReset, 2},  // 11
    {35, aListMode, 6},  // 12
    {38, aFindFirstBlock, 2},  // 13
    {40, aCursorOff, 15},  // 14
    {41, aLeaveParams, 2},  // 15
    {43, aOpenBlockParams, 2},  // 16
    {50, aCursorOff, 30},  // 17
    {51, aNoOperation, 2},  // 18
    {54, aNoOperation, 2},  // 19
    {56, aEditField0, 16},  // 20
    {61, aGotoBlockChooser, 1},  // 21
    {62, aEditField1, 16},  // 22
    {66, aGotoParamChooser, 1},  // 23
    {67, aEditField2, 16},  // 24
    {72, aGotoValueEditor, 1},  // 25
    {73, aGotoParamChooser, 1},  // 26
    {74, aEditField0, 18},  // 27
    {78, aGotoBlockChooser, 1},  // 28
    {79, aEditField1, 18},  // 29
    {83, aNoOperation, 17},  // 30
    {84, aEditField2, 18},  // 31
    {88, aGotoValueEditor, 1},  // 32
    {89, aEditField3, 18},  // 33
    {93, aGotoValueEditor, 1},  // 34
    {94, aEditField4, 18},  // 35
    {98, aGotoValueEditor, 1},  // 36
    {99, aEditField5, 18},  // 37
    {103, aGotoValueEditor, 1},  // 38
    {104, aEditField6, 18},  // 39
    {108, aGotoValueEditor, 1},  // 40
    {109, aEditField7, 18},  // 41
    {113, aGotoValueEditor, 1},  // 42
    {114, aEditField0, 19},  // 43
    {118, aGotoBlockChooser, 1},  // 44
    {119, aEditField1, 19},  // 45
    {123, aNoOperation, 17},  // 46
    {124, aEditField2, 19},  // 47
    {128, aGotoValueEditor, 1},  // 48
    {129, aEditField3, 19},  // 49
    {133, aGotoValueEditor, 1},  // 50
    {134, aEditField4, 19},  // 51
    {138, aGotoValueEditor, 1},  // 52
    {139, aEditField5, 19},  // 53
    {143, aGotoValueEditor, 1},  // 54
    {144, aEditField6, 19},  // 55
    {148, aGotoValueEditor, 1},  // 56
    {149, aEditField7, 19},  // 57
    {153, aGotoValueEditor, 1},  // 58
    {154, aEditField0, 20},  // 59
    {158, aGotoBlockChooser, 1},  // 60
    {159, aEditField1, 20},  // 61
    {163, aNoOperation, 17},  // 62
    {164, aEditField2, 20},  // 63
    {168, aGotoValueEditor, 1},  // 64
    {169, aEditField3, 20},  // 65
    {173, aGotoValueEditor, 1},  // 66
    {174, aEditField4, 20},  // 67
    {178, aGotoValueEditor, 1},  // 68
    {179, aEditField5, 20},  // 69
    {183, aGotoValueEditor, 1},  // 70
    {184, aEditField6, 20},  // 71
    {188, aGotoValueEditor, 1},  // 72
    {189, aEditField7, 20},  // 73
    {193, aGotoValueEditor, 1},  // 74
    {194, aEditField0, 21},  // 75
    {198, aGotoBlockChooser, 1},  // 76
    {199, aEditField1, 21},  // 77
    {203, aNoOperation, 17},  // 78
    {204, aEditField2, 21},  // 79
    {208, aGotoValueEditor, 1},  // 80
    {209, aEditField3, 21},  // 81
    {213, aGotoValueEditor, 1},  // 82
    {214, aEditField4, 21},  // 83
    {218, aGotoValueEditor, 1},  // 84
    {219, aEditField5, 21},  // 85
    {223, aGotoValueEditor, 1},  // 86
    {224, aEditField6, 21},  // 87
    {228, aGotoValueEditor, 1},  // 88
    {229, aEditField0, 22},  // 89
    {233, aGotoBlockChooser, 1},  // 90
    {234, aEditField1, 22},  // 91
    {238, aNoOperation, 17},  // 92
    {239, aEditField2, 22},  // 93
    {243, aGotoValueEditor, 1},  // 94
    {244, aEditField3, 22},  // 95
    {248, aGotoValueEditor, 1},  // 96
    {249, aEditField4, 22},  // 97
    {253, aGotoValueEditor, 1},  // 98
    {254, aEditField5, 22},  // 99
    {258, aGotoValueEditor, 1},  // 100
    {259, aEditField6, 22},  // 101
    {263, aGotoValueEditor, 1},  // 102
    {264, aEditField0, 23},  // 103
    {268, aGotoBlockChooser, 1},  // 104
    {269, aEditField1, 23},  // 105
    {273, aNoOperation, 17},  // 106
    {274, aEditField2, 23},  // 107
    {278, aGotoValueEditor, 1},  // 108
    {279, aEditField3, 23},  // 109
    {283, aGotoValueEditor, 1},  // 110
    {284, aEditField4, 23},  // 111
    {288, aGotoValueEditor, 1},  // 112
    {289, aEditField5, 23},  // 113
    {293, aGotoValueEditor, 1},  // 114
    {294, aEditField0, 24},  // 115
    {298, aGotoBlockChooser, 1},  // 116
    {299, aEditField1, 24},  // 117
    {303, aNoOperation, 17},  // 118
    {304, aEditField2, 24},  // 119
    {308, aGotoValueEditor, 1},  // 120
    {309, aEditField3, 24},  // 121
    {313, aGotoValueEditor, 1},  // 122
    {314, aEditField4, 24},  // 123
    {318, aGotoValueEditor, 1},  // 124
    {319, aEditField5, 24},  // 125
    {323, aGotoDaysEditor, 1},  // 126
    {324, aEditField6, 24},  // 127
    {328, aGotoWeeksEditor, 1},  // 128
    {329, aEditField0, 25},  // 129
    {333, aGotoBlockChooser, 1},  // 130
    {334, aEditField1, 25},  // 131
    {338, aGotoParamChooser, 1},  // 132
    {339, aEditField2, 25},  // 133
    {343, aGotoValueEditor, 1},  // 134
    {344, aNoOperation, 2},  // 135
    {348, aNoOperation, 2},  // 136
    {351, aNoOperation, 2},  // 137
    {353, aNoOperation, 1},  // 138
    {357, aStartValueEdit, 1},  // 139
    {358, aNextBlock, 29},  // 140
    {359, aPreviousBlock, 29},  // 141
    {360, aNoOperation, 1},  // 142
    {361, aReturnFromEditor, 1},  // 143
    {364, aStartValueEdit, 1},  // 144
    {367, aNextParam, 1},  // 145
    {371, aPreviousParam, 1},  // 146
    {375, aNoOperation, 1},  // 147
    {376, aReturnFromEditor, 1},  // 148
    {379, aStartValueEdit, 1},  // 149
    {382, aValueUp, 1},  // 150
    {386, aValueDown, 1},  // 151
    {390, aStoreValue, 1},  // 152
    {391, aReturnFromEditor, 1},  // 153
    {395, aStartValueEdit, 1},  // 154
    {399, aSetBit, 1},  // 155
    {403, aClearBit, 1},  // 156
    {407, aNextPosition, 1},  // 157
    {411, aSetBit, 1},  // 158
    {415, aClearBit, 1},  // 159
    {419, aNextPosition, 1},  // 160
    {423, aSetBit, 1},  // 161
    {427, aClearBit, 1},  // 162
    {431, aNextPosition, 1},  // 163
    {435, aSetBit, 1},  // 164
    {439, aClearBit, 1},  // 165
    {443, aNextPosition, 1},  // 166
    {447, aSetBit, 1},  // 167
    {451, aClearBit, 1},  // 168
    {455, aStoreValue, 1},  // 169
    {456, aReturnFromEditor, 1},  // 170
    {460, aStartValueEdit, 1},  // 171
    {464, aSetBit, 1},  // 172
    {468, aClearBit, 1},  // 173
    {472, aNextPosition, 1},  // 174
    {476, aSetBit, 1},  // 175
    {480, aClearBit, 1},  // 176
    {484, aNextPosition, 1},  // 177
    {488, aSetBit, 1},  // 178
    {492, aClearBit, 1},  // 179
    {496, aNextPosition, 1},  // 180
    {500, aSetBit, 1},  // 181
    {504, aClearBit, 1},  // 182
    {508, aNextPosition, 1},  // 183
    {512, aSetBit, 1},  // 184
    {516, aClearBit, 1},  // 185
    {520, aNextPosition, 1},  // 186
    {524, aSetBit, 1},  // 187
    {528, aClearBit, 1},  // 188
    {532, aNextPosition, 1},  // 189
    {536, aSetBit, 1},  // 190
    {540, aClearBit, 1},  // 191
    {544, aStoreValue, 1},  // 192
    {545, aReturnFromEditor, 1},  // 193
    {549, aStartValueEdit, 1},  // 194
    {553, aValueUp, 1},  // 195
    {557, aValueDown, 1},  // 196
    {561, aNextPosition, 1},  // 197
    {565, aValueUp, 1},  // 198
    {569, aValueDown, 1},  // 199
    {573, aNextPosition, 1},  // 200
    {577, aValueUp, 1},  // 201
    {581, aValueDown, 1},  // 202
    {585, aStoreValue, 1},  // 203
    {586, aReturnFromEditor, 1},  // 204
    {590, aStartValueEdit, 1},  // 205
    {594, aValueUp, 1},  // 206
    {598, aValueDown, 1},  // 207
    {602, aNextPosition, 1},  // 208
    {606, aValueUp, 1},  // 209
    {610, aValueDown, 1},  // 210
    {614, aStoreValue, 1},  // 211
    {615, aReturnFromEditor, 1},  // 212
    {619, aListMode, 7},  // 213
    {623, aListMode, 8},  // 214
    {627, aShowBaseVersion, 9},  // 215
    {628, aListMode, 8},  // 216
    {632, aShowExt1Version, 10},  // 217
    {633, aListMode, 8},  // 218
    {637, aShowExt2Version, 11},  // 219
    {638, aListMode, 7},  // 220
    {642, aListMode, 13},  // 221
    {646, aNoOperation, 1},  // 222
    {649, aListMode, 13},  // 223
    {653, aListMode, 7},  // 224
    {657, aShowFaultCode, 12},  // 225
    {659, aClearFault, 1},  // 226
    {660, aClockOrder0, 26},  // 227
    {664, aGotoValueEditor, 1},  // 228
    {665, aEditField1, 26},  // 229
    {669, aGotoValueEditor, 1},  // 230
    {670, aEditField2, 26},  // 231
    {674, aGotoValueEditor, 1},  // 232
    {675, aEditField3, 26},  // 233
    {679, aGotoValueEditor, 1},  // 234
    {680, aEditField4, 26},  // 235
    {684, aGotoValueEditor, 1},  // 236
    {685, aEditField5, 26},  // 237
    {689, aGotoValueEditor, 1},  // 238
    {690, aEditField6, 26},  // 239
    {694, aGotoValueEditor, 1},  // 240
    {695, aClockOrder1, 27},  // 241
    {699, aGotoValueEditor, 1},  // 242
    {700, aEditField1, 27},  // 243
    {704, aGotoValueEditor, 1},  // 244
    {705, aEditField2, 27},  // 245
    {709, aGotoValueEditor, 1},  // 246
    {710, aEditField3, 27},  // 247
    {714, aGotoValueEditor, 1},  // 248
    {715, aEditField4, 27},  // 249
    {719, aGotoValueEditor, 1},  // 250
    {720, aEditField5, 27},  // 251
    {724, aGotoValueEditor, 1},  // 252
    {725, aEditField6, 27},  // 253
    {729, aGotoValueEditor, 1},  // 254
    {730, aClockOrder2, 28},  // 255
    {734, aGotoValueEditor, 1},  // 256
    {735, aEditField1, 28},  // 257
    {739, aGotoValueEditor, 1},  // 258
    {740, aEditField2, 28},  // 259
    {744, aGotoValueEditor, 1},  // 260
    {745, aEditField3, 28},  // 261
    {749, aGotoValueEditor, 1},  // 262
    {750, aEditField4, 28},  // 263
    {754, aGotoValueEditor, 1},  // 264
    {755, aEditField5, 28},  // 265
    {759, aGotoValueEditor, 1},  // 266
    {760, aEditField6, 28},  // 267
    {764, aGotoValueEditor, 1},  // 268
    {765, aLoadDstRule, 2},  // 269
    {766, aDstEditMode, 14},  // 270
    {771, aDstLoadManualDefault, 1},  // 271
    {772, aGotoValueEditor, 1},  // 272
    {773, aDstEditField2, 14},  // 273
    {777, aGotoValueEditor, 1},  // 274
    {778, aDstEditField1, 14},  // 275
    {782, aGotoValueEditor, 1},  // 276
    {783, aDstEditField4, 14},  // 277
    {787, aGotoValueEditor, 1},  // 278
    {788, aDstEditField3, 14},  // 279
    {792, aGotoValueEditor, 1},  // 280
    {793, aStoreDstRule, 2},  // 281
    {794, aCursorOff, 0},  // 282
    {797, aEditField0, 0},  // 283
    {802, aGotoEditorByType, 1},  // 284
    {803, aEditField1, 0},  // 285
    {808, aGotoEditorByType, 1},  // 286
    {809, aEditField2, 0},  // 287
    {814, aGotoEditorByType, 1},  // 288
    {815, aEditField3, 0},  // 289
    {820, aGotoEditorByType, 0},  // 290
    {821, aEditField4, 0},  // 291
    {826, aGotoEditorByType, 1},  // 292
    {827, aEditField5, 0},  // 293
    {832, aGotoEditorByType, 1},  // 294
    {833, aEditField6, 0},  // 295
    {838, aGotoEditorByType, 1},  // 296
    {839, aEditField7, 0},  // 297
    {844, aGotoEditorByType, 1},  // 298
    {845, aFieldBeforeFirst, 1},  // 299
    {846, aNextDisplayField, 1},  // 300
    {859, aLeaveDisplayBlocks, 2},  // 301
    {860, aHomeReset, 3},  // 302
    {862, aCursorOff2, 43},  // 303
    {866, aCursorOff2, 41},  // 304
    {870, aListMode, 4},  // 305
    {875, aListMode, 4},  // 306
    {879, aPopMenu, 2},  // 307
    {880, aListMode, 5},  // 308
    {883, aListMode, 31},  // 309
    {887, aListMode, 31},  // 310
    {891, aListMode, 32},  // 311
    {895, aListMode, 32},  // 312
    {899, aListMode, 32},  // 313
    {903, aListMode, 32},  // 314
    {907, aListMode, 33},  // 315
    {911, aListMode, 32},  // 316
    {915, aShowPlmn, 34},  // 317
    {916, aShowSignal, 35},  // 318
    {917, aShowImei, 36},  // 319
    {918, aShowMsisdn, 37},  // 320
    {919, aPinEditStart, 38},  // 321
    {923, aEditField2, 1},  // 322
    {927, aEditField1, 1},  // 323
    {931, aEditField0, 1},  // 324
    {935, aGotoPinDigitEditor, 1},  // 325
    {936, aGotoPinDigitEditor, 1},  // 326
    {937, aGotoPinDigitEditor, 1},  // 327
    {938, aGotoPinDigitEditor, 1},  // 328
    {939, aShowApn, 39},  // 329
    {940, aSelectValidate, 1},  // 330
    {944, aStorePin, 2},  // 331
    {945, aClearPin, 2},  // 332
    {946, aCursorOff2, 40},  // 333
    {952, aCursorOff2, 41},  // 334
    {957, aHomeReset, 42},  // 335
    {961, aCursorOff2, 43},  // 336
    {966, aHomeReset, 42},  // 337
    {969, aCursorOff2, 40},  // 338
    {974, aModbusEditStart, 44},  // 339
    {976, aGotoValueEditor, 1},  // 340
    {977, aEditField8, 0},  // 341
    {982, aGotoEditorByType, 1},  // 342
    {983, aEditField9, 0},  // 343
    {988, aGotoEditorByType, 1},  // 344
    {989, aEditField10, 0},  // 345
    {994, aGotoEditorByType, 1},  // 346
    {995, aEditField11, 0},  // 347
    {1000, aGotoEditorByType, 1},  // 348
    {1001, aNoOperation, 1},  // 349
    {1004, aLoadLabel, 7},  // 350
    {1008, aLoadIpDigits, 51},  // 351
    {1012, aAddressEditStart, 50},  // 352
    {1016, aAddressEditStart, 46},  // 353
    {1020, aAddressEditStart, 47},  // 354
    {1024, aAddressEditStart, 48},  // 355
    {1028, aEditField0, 1},  // 356
    {1032, aEditField1, 1},  // 357
    {1039, aEditField2, 1},  // 358
    {1043, aEditField3, 1},  // 359
    {1047, aEditField4, 1},  // 360
    {1051, aEditField5, 1},  // 361
    {1055, aEditField6, 1},  // 362
    {1059, aEditField7, 1},  // 363
    {1063, aEditField8, 1},  // 364
    {1067, aEditField9, 1},  // 365
    {1071, aEditField10, 1},  // 366
    {1075, aEditField11, 1},  // 367
    {1080, aEditField12, 1},  // 368
    {1084, aEditField13, 1},  // 369
    {1088, aEditField14, 1},  // 370
    {1092, aEditField15, 1},  // 371
    {1096, aEditField16, 1},  // 372
    {1100, aEditField17, 1},  // 373
    {1104, aSelectAddressValidate, 1},  // 374
    {1112, aNoOperation, 1},  // 375
    {1117, aApplyAddress, 1},  // 376
    {1118, aNoOperation, 49},  // 377
    {1119, aNoOperation, 49},  // 378
    {1120, aNoOperation, 49},  // 379
    {1121, aLoadMaskDigits, 51},  // 380
    {1125, aLoadGatewayDigits, 51},  // 381
    {1129, aGotoValueEditor, 1},  // 382
    {1134, aGotoValueEditor, 1},  // 383
    {1135, aGotoValueEditor, 1},  // 384
    {1136, aGotoValueEditor, 1},  // 385
    {1137, aGotoValueEditor, 1},  // 386
    {1138, aGotoValueEditor, 1},  // 387
    {1139, aGotoValueEditor, 1},  // 388
    {1140, aGotoValueEditor, 1},  // 389
    {1141, aGotoValueEditor, 1},  // 390
    {1142, aGotoValueEditor, 1},  // 391
    {1143, aGotoValueEditor, 1},  // 392
    {1144, aGotoValueEditor, 1},  // 393
    {1145, aGotoValueEditor, 1},  // 394
    {1146, aGotoValueEditor, 1},  // 395
    {1147, aGotoValueEditor, 1},  // 396
    {1148, aGotoValueEditor, 1},  // 397
    {1149, aGotoValueEditor, 1},  // 398
    {1150, aGotoValueEditor, 1},  // 399
    {1152, aListMode, 45},  // 400
    {1156, aNoOperation, 1},  // 401
    {1159, aNoOperation, 53},  // 402
    {1161, aToggleAddressMode, 1},  // 403
    {1162, aNoOperation, 52},  // 404
    {1164, aListMode, 45},  // 405
    {1168, aNoOperation, 1},  // 406
    {1171, aListMode, 51},  // 407
    {1175, aListMode, 51},  // 408
    {1179, aLoadIpDigits, 51},  // 409
    {1183, aLoadMaskDigits, 51},  // 410
    {1187, aLoadGatewayDigits, 51},  // 411
    {1191, aShowMac, 57},  // 412
    {1192, aAddressViewStart, 54},  // 413
    {1193, aAddressViewStart, 55},  // 414
    {1194, aAddressViewStart, 56},  // 415
    {1195, aRefreshAddressDigits, 1},  // 416
    {1197, aRefreshAddressDigits, 1},  // 417
    {1199, aRefreshAddressDigits, 1},  // 418
    {1201, aNoOperation, 2},  // end row
};

}  // namespace

// Gives the rest of the panel one shared, read-only view of both arrays. Build_Screen uses it to
// find the screen of the current state, and checks the state number against kStateCount before it
// indexes the rows, because the end row is not a state to be shown.
const MenuTable& Front_Panel_Table()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and callers may hold on to it. The rows come first and the transitions second, and the
    // start indexes in the rows make sense only with this transition array.
    static const MenuTable table{kRows, kTransitions};
    return table;
}

}  // namespace simu::panel
