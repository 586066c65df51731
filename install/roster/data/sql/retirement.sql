SELECT Left(retiremonth, 4) AS [退休年份], Count(*) AS [人数]
FROM person
WHERE status = 1 AND retiremonth >= Format(Date(), "yyyy-mm") AND retiremonth < (Year(Date()) + %param1) & "-01"
GROUP BY Left(retiremonth, 4)
ORDER BY Left(retiremonth, 4)
