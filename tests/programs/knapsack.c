/*
 * Solves three small dynamic programming problems: a knapsack, coin change and the longest
 * increasing subsequence.
 */
#include "vorn_twin.h"

int main(void) {
    long weights[10] = {23, 31, 29, 44, 53, 38, 63, 85, 89, 82};
    long values[10] = {92, 57, 49, 68, 60, 43, 67, 84, 87, 72};
    long best[166] = {0};
    /* Room runs downwards so that best[room - weight] still excludes this item; running upwards
       could pack it twice. */
    for (int item = 0; item < 10; item++)
        for (long room = 165; room >= weights[item]; room--)
            if (best[room - weights[item]] + values[item] > best[room])
                best[room] = best[room - weights[item]] + values[item];
    printf("best value within 165: %ld\n", best[165]);
    /* The single way to pay 0 is to use no coins. Handling one coin at a time counts combinations,
       not orders, so 6 as 5 + 1 counts once. */
    long coins[4] = {1, 5, 10, 25}, ways[101] = {1};
    for (int c = 0; c < 4; c++)
        for (long total = coins[c]; total <= 100; total++)
            ways[total] += ways[total - coins[c]];
    printf("ways to change 25: %ld, 50: %ld, 100: %ld\n", ways[25], ways[50], ways[100]);
    long sequence[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    long length[16], longest = 0;
    for (int i = 0; i < 16; i++) {
        /* An element alone has length 1. Otherwise it extends the best smaller predecessor: 12
           follows 0, 8 for length 3. */
        length[i] = 1;
        for (int j = 0; j < i; j++)
            if (sequence[j] < sequence[i] && length[j] + 1 > length[i])
                length[i] = length[j] + 1;
        if (length[i] > longest)
            longest = length[i];
    }
    printf("longest increasing subsequence: %ld\n", longest);
    return 0;
}
