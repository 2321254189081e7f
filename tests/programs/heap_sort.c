/*
 * Sorts 20 generated numbers in place with a max-heap and counts the element comparisons. Both the
 * build and the extraction phase rely on siftDown, which works on the shared array and counter.
 */
#include "vorn_twin.h"

enum { N = 20 };
static long heap[N];
static long comparisons;

/* Expects both subtrees below root to be heaps already; entries from size onwards are not touched. */
static void siftDown(long root, long size) {
    for (;;) {
        long child = 2 * root + 1;
        if (child >= size)
            return;
        /* The last parent may have a left child only. */
        if (child + 1 < size) {
            comparisons++;
            if (heap[child + 1] > heap[child])
                child++;
        }
        comparisons++;
        if (heap[root] >= heap[child])
            return;
        long swap = heap[root];
        heap[root] = heap[child];
        heap[child] = swap;
        root = child;
    }
}

int main(void) {
    long seed = 99;
    for (int i = 0; i < N; i++) {
        seed = (seed * 57 + 13) % 1009;
        heap[i] = seed;
    }
    /* Index 9 is the last node with a child, and going backwards makes the subtrees heaps before
       their parent. */
    for (long k = N / 2 - 1; k >= 0; k--)
        siftDown(k, N);
    printf("heap top: %ld %ld %ld\n", heap[0], heap[1], heap[2]);
    for (long k = N - 1; k >= 0; k--) {
        long top = heap[0];
        heap[0] = heap[k];
        heap[k] = top;
        /* Passing k as the size shuts out the maximum just stored at index k. */
        siftDown(0, k);
    }
    printf("sorted:");
    for (int m = 0; m < N; m++)
        printf(" %ld", heap[m]);
    printf("\ncomparisons: %ld\n", comparisons);
    return 0;
}
