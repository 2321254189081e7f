/* A matrix product in integers, n by n in one-dimensional arrays, with the
 * inner loop over k: index arithmetic, loads and multiply-adds. */
#include "vorn_twin.h"

int main(void) {
    enum { N = 300 };
    static int64_t a[N * N], b[N * N], c[N * N];
    for (long i = 0; i < N; i++)
        for (long j = 0; j < N; j++) {
            a[i * N + j] = i + j;
            b[i * N + j] = i - j;
            c[i * N + j] = 0;
        }
    for (long round = 0; round < 4; round++) {
        for (long row = 0; row < N; row++)
            for (long column = 0; column < N; column++) {
                int64_t sum = 0;
                for (long k = 0; k < N; k++)
                    sum += a[row * N + k] * b[k * N + column];
                c[row * N + column] = sum + round;
            }
        for (long d = 0; d < N; d++)
            a[d * N + d] = c[d * N + d] - c[d * N + d] / 7 * 7;
    }
    int64_t trace = 0, checksum = 0;
    for (long e = 0; e < N; e++)
        trace += c[e * N + e];
    for (long f = 0; f < N * N; f++)
        checksum = twin_add(twin_mul(checksum, 31), c[f]);
    printf("trace %lld, checksum %lld\n", (long long)trace, (long long)checksum);
    return 0;
}
