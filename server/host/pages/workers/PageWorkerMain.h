#pragma once

namespace ov {

// The server's executable run as a page's worker process:
//   OVServer2004 --page-worker --slot N --program-folder P --web-root R
// It runs one page at a time, the jobs coming on a pipe at descriptor 6 and
// the answers going out as PageChannel frames on descriptor 5; the objects of
// the server's loop are reached over the local object protocol on descriptor
// 3 (the server's PageHost); descriptor 4 is the write turns' board shared
// with the server.
// It ends with its job pipe, and with the server.
class PageWorkerMain {
public:
    static constexpr const char* Flag = "--page-worker";
    static constexpr int ObjectDescriptor = 3;
    static constexpr int BoardDescriptor = 4;
    static constexpr int AnswerDescriptor = 5;
    static constexpr int JobDescriptor = 6;

    static bool isWorker(int argc, char* argv[]);
    static int run(int argc, char* argv[]);
};

} // namespace ov
