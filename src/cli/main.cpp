#include <cstdio>

int main(int, char**)
{
    std::fputs("siftlab-cli: no commands yet\n", stderr);
    return 2;
}
