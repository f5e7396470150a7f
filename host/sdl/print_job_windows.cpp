// Printing through the Windows spooler: each job is a RAW document, so that the printer
// gets the game's text with its CR LF exactly as the PC sent it.
#include <windows.h>
// After windows.h, which it needs.
#include <winspool.h>

#include <string>

#include "host/sdl/print_job.h"
#include "host/sdl/wide_text_windows.h"
#include "pc/errors.h"

struct PrintJob::Spooler {
  HANDLE printer = nullptr;
  bool open = false;
};

std::string defaultPrintQueue() {
  DWORD size = 0;
  GetDefaultPrinterW(nullptr, &size);
  if (size == 0) return {};
  std::wstring name(size, L'\0');
  if (!GetDefaultPrinterW(name.data(), &size)) return {};
  name.resize(size > 0 ? size - 1 : 0);  // the size counted the closing zero
  return utf8FromWide(name);
}

PrintJob::PrintJob(const std::string& queue) : spooler(std::make_unique<Spooler>()) {
  std::wstring name = wideFromUtf8(queue);
  if (!OpenPrinterW(name.data(), &spooler->printer, nullptr)) pc::raiseError(pc::errDeviceFault);
  wchar_t title[] = L"Vorhaxa: Skarnfeld", raw[] = L"RAW";
  DOC_INFO_1W document{title, nullptr, raw};
  if (StartDocPrinterW(spooler->printer, 1, reinterpret_cast<BYTE*>(&document)) == 0) {
    ClosePrinter(spooler->printer);
    pc::raiseError(pc::errDeviceFault);
  }
  if (!StartPagePrinter(spooler->printer)) {
    EndDocPrinter(spooler->printer);
    ClosePrinter(spooler->printer);
    pc::raiseError(pc::errDeviceFault);
  }
  spooler->open = true;
}

PrintJob::~PrintJob() {
  finish();
}

bool PrintJob::write(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    // WritePrinter only reads the bytes, though its parameter is not const.
    void* rest = const_cast<char*>(bytes.data() + done);
    if (!WritePrinter(spooler->printer, rest, static_cast<DWORD>(bytes.size() - done), &written) ||
        written == 0)
      return false;
    done += written;
  }
  return true;
}

bool PrintJob::finish() {
  if (!spooler->open) return true;
  spooler->open = false;
  bool done = EndPagePrinter(spooler->printer) != 0;
  done = EndDocPrinter(spooler->printer) != 0 && done;
  return ClosePrinter(spooler->printer) != 0 && done;
}
