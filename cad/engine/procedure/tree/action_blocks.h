// The run-program, draw-control and print blocks (kinds 54-56): a program started or a file
// opened, the drawing switched between draw and erase mode, paused or cleared, and the points of a
// procedure at which a page is printed.
#pragma once

#include "cad/engine/procedure/tree/io_block_base.h"

// Bits of the run-program block's runFlags.
inline constexpr int32_t kExecuteAttendi = 1;       // wait for the program to end
inline constexpr int32_t kExecuteAncheDisegno = 2;  // act also while drawing

// Kinds of the draw-control block.
inline constexpr int32_t kControlloDisegna = 0;
inline constexpr int32_t kControlloCancella = 1;
inline constexpr int32_t kControlloPausa = 2;
inline constexpr int32_t kControlloRiquadro = 3;

// The regular file a run-program block named fileName starts or opens: a relative name in the
// document's folder, a bare name found nowhere else among the user's programs (PATH); empty when
// there is none. An executable regular file is started, any other file opened by the desktop.
std::string RunProgramFile(const std::string& fileName);
bool IsExecutableRegularFile(const std::string& path);

// Run program (54).
class CCADPExecute : public IOBlock {
  public:
    using IOBlock::IOBlock;
    int32_t runFlags = 0;
    std::string fileName;
    std::string commandLine;

    int32_t Execute(RunRecord& run) override;
    std::string GetCodeText() const override;

    int32_t GetStoreSize() const override {
        return 8 + ShortTextSize(fileName) + ShortTextSize(commandLine) + ShortTextSize(comment);
    }
    void SaveData(NodeOutStream& stream) const override {
        stream.WriteInt(flags);
        stream.WriteInt(runFlags);
        WriteShortText(stream, fileName);
        WriteShortText(stream, commandLine);
        WriteShortText(stream, comment);
    }
    bool LoadData(NodeInStream& stream, int32_t version) override {
        return ReadNodeFlags(stream, version, flags) && stream.ReadInt(runFlags) &&
               ReadShortText(stream, fileName) && ReadShortText(stream, commandLine) &&
               ReadShortText(stream, comment);
    }
    int32_t GetImageIndex() const override { return 11; }
    int32_t GetKind() const override { return kNodoExecute; }
};

// Draw control (55): kind 2 has a value, kind 3 a value and a rectangle.
class CCADPDrawControl : public IOBlock {
  public:
    using IOBlock::IOBlock;
    int32_t controlKind = 0;
    int32_t controlValue = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;

    int32_t Execute(RunRecord& run) override;
    std::string GetCodeText() const override;

    int32_t GetStoreSize() const override {
        const int32_t own = controlKind == 3 ? 44 : controlKind == 2 ? 12 : 8;
        return own + ShortTextSize(comment);
    }
    void SaveData(NodeOutStream& stream) const override {
        stream.WriteInt(flags);
        stream.WriteInt(controlKind);
        if (controlKind == 2 || controlKind == 3) stream.WriteInt(controlValue);
        if (controlKind == 3)
            for (double value : {x1, y1, x2, y2})
                stream.WriteReal(value);
        WriteShortText(stream, comment);
    }
    bool LoadData(NodeInStream& stream, int32_t version) override {
        if (!ReadNodeFlags(stream, version, flags) || !stream.ReadInt(controlKind)) return false;
        if ((controlKind == 2 || controlKind == 3) && !stream.ReadInt(controlValue)) return false;
        if (controlKind == 3)
            for (double* value : {&x1, &y1, &x2, &y2})
                if (!stream.ReadReal(*value)) return false;
        return ReadShortText(stream, comment);
    }
    int32_t GetImageIndex() const override { return 12; }
    int32_t GetKind() const override { return kNodoDrawControl; }
};

// Print (56): the page layout and the printer blocks of a page printed from the procedure.
class CCADPStampa : public IOBlock {
  public:
    using IOBlock::IOBlock;
    std::vector<uint8_t> pageRecord = std::vector<uint8_t>(kDimPageRecord, 0);
    std::vector<uint8_t> devNames;
    std::vector<uint8_t> devMode;
    // Executions to let pass before the drawing stops at this block during a print.
    int32_t skipCount = 0;

    // No prologue: the block lists itself for the print commands (mode 8) and stops the drawing of
    // a print at its turn.
    int32_t Execute(RunRecord& run) override;
    std::string GetCodeText() const override;

    // Puts the block's page layout into the module and its printer into the program, keeping what
    // was there, and sets the program's procedure-print flag.
    void InstallPrintSettings(RecordModulo& module);
    // Puts back what InstallPrintSettings kept and clears the flag; after a print that succeeded
    // (result 1) the block first takes over the page layout and printer the user chose meanwhile.
    void RestorePrintSettings(RecordModulo& module, int32_t result);

  private:
    bool installed_ = false;
    std::vector<uint8_t> savedPageRecord_;
    std::vector<uint8_t> savedDevNames_;
    std::vector<uint8_t> savedDevMode_;
    int32_t GetStoreSize() const override {
        return 4 + kDimPageRecord + 8 + static_cast<int32_t>(devNames.size() + devMode.size()) +
               ShortTextSize(comment);
    }
    void SaveData(NodeOutStream& stream) const override {
        stream.WriteInt(flags);
        stream.WriteBytes(pageRecord.data(), pageRecord.size());
        WriteBlock(stream, devNames);
        WriteBlock(stream, devMode);
        WriteShortText(stream, comment);
    }
    bool LoadData(NodeInStream& stream, int32_t version) override {
        int32_t size = 0;
        if (!ReadNodeFlags(stream, version, flags) || !stream.ReadBytes(pageRecord.data(), pageRecord.size()))
            return false;
        if (!stream.ReadInt(size) || !KeptValues::ReadBlock(stream, size, devNames)) return false;
        if (!stream.ReadInt(size) || !KeptValues::ReadBlock(stream, size, devMode)) return false;
        return ReadShortText(stream, comment);
    }
    int32_t GetImageIndex() const override { return 13; }
    int32_t GetKind() const override { return kNodoStampa; }
};
