/* The floor for a whole run of either program: the same I/O as one
   calculation (the texts, two prompted reads, one result line), in C
   against the C library alone. Nothing starts faster or smaller. */
#include <stdio.h>

int main(void) {
    float num1 = 0, dnum1 = 0, num2 = 0, dnum2 = 0;
    fputs("\n\t\tYOUR WELCOME TO THE MULTIPLICATION OF FRACTION NUMBER."
          "\n\t\t******************************************************"
          "\n\n ENTER 1st FRACTION NUMBER (p/q): =", stdout);
    fflush(stdout);
    if (scanf("%g%*c%g", &num1, &dnum1) < 2) return 1;
    fputs("\n\n ENTER 2nd FRACTION NUMBER (p/q): =", stdout);
    fflush(stdout);
    if (scanf("%g%*c%g", &num2, &dnum2) < 2) return 1;
    printf("\n %g/%g/%g/%g\t\t=%g/%g\t\t=%g/%g", (double)num1, (double)dnum1, (double)num2,
           (double)dnum2, (double)(num1 * num2), (double)(dnum1 * dnum2), (double)num1,
           (double)dnum1);
    fputs("\n\n\n                               < THANK YOU FOR USING. >\n", stdout);
    return 0;
}
