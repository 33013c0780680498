// Reads a DXF file with an independent reader (Debian's python3-ezdxf, run by Debian's own
// python3 so that another python3 on PATH cannot hide the package) and reports what it found.
// A missing reader is a failure, never a skip.
#pragma once

#include <cstdio>
#include <string>

namespace dxftest {

struct IndependentReading {
    bool ran = false;     // the reader ran and printed its summary
    std::string output;   // everything it printed
    std::string summary;  // "version errors fixes": "AC1015 0 0" for a clean file
};

// Runs ezdxf.recover.readfile on path and prints the version, the numbers of audit errors and
// fixes (then one line per error or fix), and the result of script (Python code that sees the
// document as doc and prints more lines) when given.
inline IndependentReading ReadWithEzdxf(const std::string& path, const std::string& script = "") {
    std::string program = "import sys\n"
                          "from ezdxf import recover\n"
                          "doc, auditor = recover.readfile(sys.argv[1])\n"
                          "print('SUMMARY', doc.dxfversion, len(auditor.errors), len(auditor.fixes))\n"
                          "for e in auditor.errors: print('ERROR', e.code, e.message)\n"
                          "for e in auditor.fixes: print('FIX', e.code, e.message)\n" +
                          script;
    std::string scriptPath = path + ".check.py";
    if (FILE* file = std::fopen(scriptPath.c_str(), "wb")) {
        std::fwrite(program.data(), 1, program.size(), file);
        std::fclose(file);
    }
    IndependentReading reading;
    std::string command = "/usr/bin/python3 '" + scriptPath + "' '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return reading;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        reading.output.append(buffer, got);
    int status = pclose(pipe);
    std::remove(scriptPath.c_str());
    size_t at = reading.output.find("SUMMARY ");
    if (status == 0 && at != std::string::npos) {
        reading.ran = true;
        size_t end = reading.output.find('\n', at);
        reading.summary = reading.output.substr(at + 8, end - at - 8);
    }
    return reading;
}

} // namespace dxftest
