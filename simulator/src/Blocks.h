// Block functions of the built-in opcodes. Each reads its operands through the
// operand operations; the interpreter then advances past its operand length.
#pragma once

namespace simu::blocks {

// Initialisation instructions.
void InitConstBit();
void InitConstWord();
void InitConstEdge();
void InitConstByte();
void InitConstDword();
void InitRetainedBit();
void InitRetainedWord();
void InitRetainedEdge();
void InitRetainedByte();
void InitRetainedDword();
void CopyBitToEdge();
void CopyBit();
void CopyWord();
void CopyDword();
void CopyRetainedBitToEdge();
void CopyRetainedBit();
void CopyRetainedWord();
void CopyRetainedDword();
void SetBit();
void ClearBit();
void IntegerIn();

// Logic.
void And4();
void Nand4();
void Or4();
void Nor4();
void Not();
void Xor();
void Boolean();
void Alt();
void SetReset();
void Pulse();

// Sequential function chart.
void ResetableInitialStep();
void InitialStep();
void Step();
void StepDivOr2();
void ConvOr2();
void DivAnd2();
void StepConvAnd2();

// Comparison, arithmetic, conversion.
void Compare();
void Compare32();
void Schmitt();
void ZoneCmp();
void MinMax();
void AddSub();
void MulDiv();
void AddSub32();
void MulDiv32();
void Gain();
void Multiplexer();
void WordToBits();
void BitsToWord();
void Split32();
void Join32();

// Timers.
void Delay();
void TimerAc2();
void Flicker();
void TimerLi2();
void OneShot();
void TimerBh2();
void Totaliser();
void Totaliser2();
void HourMeter();
void OneSecond();

// Counters and sequencers.
void Counter();
void UpDownCounter();
void Count32();
void CamBloc();
void Archive();

// Calendar and status.
void TimeSwitch();
void SummerTime();
void ModuleStatus();

// Inputs and outputs.
void InTor();
void InAnaF();
void InAnaI();
void OutPwm();
void OutTor();
void IntegerOut();

// Panel.
void Display();
void Text();
void KeyA();
void KeyB();
void KeyEsc();
void KeyOk();
void KeyPlus();
void KeyMinus();
void Backlight();

}  // namespace simu::blocks
