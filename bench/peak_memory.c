/* Runs a program many times, with standard input from a file and output
   to /dev/null, in a session of its own (no console, so no key wait), and
   prints the median of its peak resident set in KiB.

   The kernel counts a child's peak from before its exec too, so this is
   built small and static and starts each child with vfork: the figure is
   then the program's own. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

static int by_size(const void* a, const void* b) {
    const long x = *(const long*)a, y = *(const long*)b;
    return (x > y) - (x < y);
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fputs("usage: peak-memory RUNS INPUT PROGRAM\n", stderr);
        return 2;
    }
    const int runs = atoi(argv[1]);
    if (runs < 1 || runs > 10000) return 2;
    long* peaks = calloc((size_t)runs, sizeof *peaks);
    if (!peaks) return 1;
    for (int i = 0; i < runs; ++i) {
        const int in = open(argv[2], O_RDONLY);
        const int out = open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0) return 1;
        const pid_t child = vfork();
        if (child == 0) {
            setsid();
            dup2(in, 0);
            dup2(out, 1);
            execl(argv[3], argv[3], (char*)NULL);
            _exit(127);
        }
        close(in);
        close(out);
        int status;
        struct rusage used;
        if (child < 0 || wait4(child, &status, 0, &used) != child) return 1;
        peaks[i] = used.ru_maxrss;
    }
    qsort(peaks, (size_t)runs, sizeof *peaks, by_size);
    printf("%ld\n", peaks[runs / 2]);
    return 0;
}
