/*
 * Multiplies two 4 by 4 matrices, prints the product beside its transpose and sums its diagonal. A
 * 2 by 2 matrix is then raised to the 50th power by repeated multiplication.
 */
#include "vorn_twin.h"

int main(void) {
    enum { N = 4 };
    long a[N][N], b[N][N], product[N][N];
    for (int i = 0; i < N; i++)
        for (int j = 0; j < N; j++) {
            a[i][j] = i + j;
            b[i][j] = i == j ? 1 : i - j;
        }
    for (int r = 0; r < N; r++)
        for (int c = 0; c < N; c++) {
            long total = 0;
            for (int m = 0; m < N; m++)
                total += a[r][m] * b[m][c];
            product[r][c] = total;
        }
    for (int r = 0; r < N; r++) {
        for (int c = 0; c < N; c++)
            printf("%ld ", product[r][c]);
        printf("| ");
        /* Swapping the indexes prints column r, which is row r of the transpose. */
        for (int c = 0; c < N; c++)
            printf("%ld ", product[c][r]);
        printf("\n");
    }
    long trace = 0;
    for (int d = 0; d < N; d++)
        trace += product[d][d];
    printf("trace %ld\n", trace);
    long p00 = 1, p01 = 1, p10 = 1, p11 = 0;
    /* The p values start as the first power, so the loop begins at 2. At power 10 they are 89, 55,
       55, 34. */
    for (int power = 2; power <= 50; power++) {
        /* All four new entries must be computed before any old one is overwritten. */
        long q00 = p00 + p01, q01 = p00, q10 = p10 + p11, q11 = p10;
        p00 = q00;
        p01 = q01;
        p10 = q10;
        p11 = q11;
        if (power == 10 || power == 50)
            printf("F^%d = [[%ld %ld] [%ld %ld]]\n", power, p00, p01, p10, p11);
    }
    return 0;
}
