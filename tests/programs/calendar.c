/*
 * Computes weekdays with Zeller's congruence and checks them against a running count of month
 * lengths. The same functions then lay out one month as a calendar page.
 */
#include "vorn_twin.h"

static int isLeap(long year) { return year % 400 == 0 || (year % 100 != 0 && year % 4 == 0); }

static long daysIn(long month, long year) {
    static const long lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : lengths[month - 1];
}

static long zeller(long day, long month, long year) {
    /* January and February count as months 13 and 14 of the year before, which puts the leap day
       at the year's end. */
    if (month < 3) {
        month += 12;
        year--;
    }
    long century = year / 100, within = year % 100;
    /* Saturday is 0. Adding 5 * century instead of subtracting 2 * century is equal modulo 7 and
       keeps the sum positive. */
    return (day + 13 * (month + 1) / 5 + within + within / 4 + century / 4 + 5 * century) % 7;
}

static const char *NAMES[7] = {"Saturday", "Sunday", "Monday", "Tuesday",
                               "Wednesday", "Thursday", "Friday"};

int main(void) {
    long years[8] = {1900, 1996, 2000, 2023, 2024, 2100, 2400, 1582};
    printf("leap years:");
    for (int i = 0; i < 8; i++)
        if (isLeap(years[i]))
            printf(" %ld", years[i]);
    printf("\n");
    printf("1 January 2000 was a %s\n", NAMES[zeller(1, 1, 2000)]);
    printf("20 July 1969 was a %s\n", NAMES[zeller(20, 7, 1969)]);
    printf("29 February 2024 was a %s\n", NAMES[zeller(29, 2, 2024)]);
    /* Weekday 0 is right for the first month checked, as 1 January 2000 was a Saturday. */
    long weekday = 0, checked = 0, wrong = 0;
    for (long year = 2000; year < 2030; year++)
        for (long month = 1; month <= 12; month++) {
            wrong += zeller(1, month, year) != weekday;
            checked++;
            weekday = (weekday + daysIn(month, year)) % 7;
        }
    printf("checked %ld months, %ld wrong\n", checked, wrong);
    printf("    March 2024\n Su Mo Tu We Th Fr Sa\n");
    /* Turns Saturday-first into Sunday-first numbering: Friday, 6, becomes column 5. */
    long column = (zeller(1, 3, 2024) + 6) % 7;
    for (long blank = 0; blank < column; blank++)
        printf("   ");
    for (long date = 1; date <= daysIn(3, 2024); date++) {
        printf("%3ld", date);
        if (++column == 7) {
            printf("\n");
            column = 0;
        }
    }
    /* A full last week has already ended its line. */
    if (column > 0)
        printf("\n");
    return 0;
}
