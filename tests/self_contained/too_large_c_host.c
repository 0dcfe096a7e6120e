/* A C host that asks for an image of 2^30 pixels. The library refuses it with a C++
 * exception, which no C frame can catch: the process must end there (abort, exit
 * code 3) rather than go on with a null image. */
#include <stdio.h>

#include <quorvel.h>

int main(void) {
    printf("asking for 32768 x 32768 pixels\n");
    fflush(stdout);
    Image* image = Quorvel_Create(NULL, 32768, 32768);
    printf("FAIL: the call returned %p\n", (void*)image);
    return 0;
}
