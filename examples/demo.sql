-- Demo database for the example reports: a small distributor's sales in the
-- first half of 2026. Portable between sqlite3 and psql:
--   sqlite3 demo.db < demo.sql        psql -d demo -f demo.sql
-- Rows are generated with recursive queries and fixed arithmetic, so every
-- build holds the same data. Dates are literals in Calendario because the two
-- systems share no date arithmetic; SQLite keeps them as ISO text.

DROP VIEW IF EXISTS FacturasDetalle;
DROP VIEW IF EXISTS ClientesDetalle;
DROP VIEW IF EXISTS VentasPorVendedor;
DROP VIEW IF EXISTS VentasPorCiudad;
DROP VIEW IF EXISTS VentasDetalle;
DROP TABLE IF EXISTS Ventas;
DROP TABLE IF EXISTS Vendedores;
DROP TABLE IF EXISTS Productos;
DROP TABLE IF EXISTS Clientes;
DROP TABLE IF EXISTS Ciudades;
DROP TABLE IF EXISTS Meses;
DROP TABLE IF EXISTS Calendario;
DROP TABLE IF EXISTS Empresas;

CREATE TABLE Empresas (
  Nit TEXT PRIMARY KEY,
  Empresa TEXT NOT NULL,
  Establecimiento TEXT NOT NULL,
  RepLegal TEXT,
  Regimen TEXT,
  Direccion TEXT,
  Ciudad TEXT,
  Pais TEXT,
  Tel1 TEXT,
  Tel2 TEXT,
  Fax TEXT,
  Email TEXT
);

INSERT INTO Empresas VALUES
('900.123.456-7', 'Distribuciones Andinas S.A.S.', 'Sede Principal', 'María Fernanda Rojas', 'Responsable de IVA',
 'Calle 45 # 12-30', 'Bogotá', 'Colombia', '601 345 6789', '601 345 6790', '601 345 6791', 'contacto@andinas.example'),
('830.555.210-1', 'Ferretería El Tornillo Ltda.', 'Almacén Norte', 'Jorge Iván Pérez', 'Régimen Simple',
 'Carrera 7 # 80-15', 'Medellín', 'Colombia', '604 222 1100', '', '604 222 1101', 'ventas@tornillo.example'),
('901.777.034-5', 'Papelería y Oficina del Valle S.A.', 'Punto de Venta Centro', 'Luz Ángela Muñoz', 'Gran Contribuyente',
 'Avenida 6N # 23-45', 'Cali', 'Colombia', '602 889 0011', '602 889 0012', '', 'info@oficinavalle.example');

CREATE TABLE Ciudades (
  id INTEGER PRIMARY KEY,
  nombre TEXT NOT NULL,
  departamento TEXT NOT NULL
);

INSERT INTO Ciudades VALUES
(1, 'Bogotá', 'Cundinamarca'),
(2, 'Medellín', 'Antioquia'),
(3, 'Cali', 'Valle del Cauca'),
(4, 'Barranquilla', 'Atlántico'),
(5, 'Bucaramanga', 'Santander'),
(6, 'Pereira', 'Risaralda');

CREATE TABLE Meses (
  mes INTEGER PRIMARY KEY,
  nombre TEXT NOT NULL
);

INSERT INTO Meses VALUES
(1, 'Enero'), (2, 'Febrero'), (3, 'Marzo'), (4, 'Abril'), (5, 'Mayo'), (6, 'Junio');

CREATE TABLE Calendario (
  dia INTEGER PRIMARY KEY,
  fecha DATE NOT NULL,
  mes INTEGER
);

INSERT INTO Calendario (dia, fecha) VALUES
(1,'2026-01-01'), (2,'2026-01-02'), (3,'2026-01-03'), (4,'2026-01-04'), (5,'2026-01-05'), (6,'2026-01-06'), (7,'2026-01-07'),
(8,'2026-01-08'), (9,'2026-01-09'), (10,'2026-01-10'), (11,'2026-01-11'), (12,'2026-01-12'), (13,'2026-01-13'), (14,'2026-01-14'),
(15,'2026-01-15'), (16,'2026-01-16'), (17,'2026-01-17'), (18,'2026-01-18'), (19,'2026-01-19'), (20,'2026-01-20'), (21,'2026-01-21'),
(22,'2026-01-22'), (23,'2026-01-23'), (24,'2026-01-24'), (25,'2026-01-25'), (26,'2026-01-26'), (27,'2026-01-27'), (28,'2026-01-28'),
(29,'2026-01-29'), (30,'2026-01-30'), (31,'2026-01-31'), (32,'2026-02-01'), (33,'2026-02-02'), (34,'2026-02-03'), (35,'2026-02-04'),
(36,'2026-02-05'), (37,'2026-02-06'), (38,'2026-02-07'), (39,'2026-02-08'), (40,'2026-02-09'), (41,'2026-02-10'), (42,'2026-02-11'),
(43,'2026-02-12'), (44,'2026-02-13'), (45,'2026-02-14'), (46,'2026-02-15'), (47,'2026-02-16'), (48,'2026-02-17'), (49,'2026-02-18'),
(50,'2026-02-19'), (51,'2026-02-20'), (52,'2026-02-21'), (53,'2026-02-22'), (54,'2026-02-23'), (55,'2026-02-24'), (56,'2026-02-25'),
(57,'2026-02-26'), (58,'2026-02-27'), (59,'2026-02-28'), (60,'2026-03-01'), (61,'2026-03-02'), (62,'2026-03-03'), (63,'2026-03-04'),
(64,'2026-03-05'), (65,'2026-03-06'), (66,'2026-03-07'), (67,'2026-03-08'), (68,'2026-03-09'), (69,'2026-03-10'), (70,'2026-03-11'),
(71,'2026-03-12'), (72,'2026-03-13'), (73,'2026-03-14'), (74,'2026-03-15'), (75,'2026-03-16'), (76,'2026-03-17'), (77,'2026-03-18'),
(78,'2026-03-19'), (79,'2026-03-20'), (80,'2026-03-21'), (81,'2026-03-22'), (82,'2026-03-23'), (83,'2026-03-24'), (84,'2026-03-25'),
(85,'2026-03-26'), (86,'2026-03-27'), (87,'2026-03-28'), (88,'2026-03-29'), (89,'2026-03-30'), (90,'2026-03-31'), (91,'2026-04-01'),
(92,'2026-04-02'), (93,'2026-04-03'), (94,'2026-04-04'), (95,'2026-04-05'), (96,'2026-04-06'), (97,'2026-04-07'), (98,'2026-04-08'),
(99,'2026-04-09'), (100,'2026-04-10'), (101,'2026-04-11'), (102,'2026-04-12'), (103,'2026-04-13'), (104,'2026-04-14'), (105,'2026-04-15'),
(106,'2026-04-16'), (107,'2026-04-17'), (108,'2026-04-18'), (109,'2026-04-19'), (110,'2026-04-20'), (111,'2026-04-21'), (112,'2026-04-22'),
(113,'2026-04-23'), (114,'2026-04-24'), (115,'2026-04-25'), (116,'2026-04-26'), (117,'2026-04-27'), (118,'2026-04-28'), (119,'2026-04-29'),
(120,'2026-04-30'), (121,'2026-05-01'), (122,'2026-05-02'), (123,'2026-05-03'), (124,'2026-05-04'), (125,'2026-05-05'), (126,'2026-05-06'),
(127,'2026-05-07'), (128,'2026-05-08'), (129,'2026-05-09'), (130,'2026-05-10'), (131,'2026-05-11'), (132,'2026-05-12'), (133,'2026-05-13'),
(134,'2026-05-14'), (135,'2026-05-15'), (136,'2026-05-16'), (137,'2026-05-17'), (138,'2026-05-18'), (139,'2026-05-19'), (140,'2026-05-20'),
(141,'2026-05-21'), (142,'2026-05-22'), (143,'2026-05-23'), (144,'2026-05-24'), (145,'2026-05-25'), (146,'2026-05-26'), (147,'2026-05-27'),
(148,'2026-05-28'), (149,'2026-05-29'), (150,'2026-05-30'), (151,'2026-05-31'), (152,'2026-06-01'), (153,'2026-06-02'), (154,'2026-06-03'),
(155,'2026-06-04'), (156,'2026-06-05'), (157,'2026-06-06'), (158,'2026-06-07'), (159,'2026-06-08'), (160,'2026-06-09'), (161,'2026-06-10'),
(162,'2026-06-11'), (163,'2026-06-12'), (164,'2026-06-13'), (165,'2026-06-14'), (166,'2026-06-15'), (167,'2026-06-16'), (168,'2026-06-17'),
(169,'2026-06-18'), (170,'2026-06-19'), (171,'2026-06-20'), (172,'2026-06-21'), (173,'2026-06-22'), (174,'2026-06-23'), (175,'2026-06-24'),
(176,'2026-06-25'), (177,'2026-06-26'), (178,'2026-06-27'), (179,'2026-06-28'), (180,'2026-06-29'), (181,'2026-06-30');

UPDATE Calendario SET mes = CASE
  WHEN dia <= 31 THEN 1 WHEN dia <= 59 THEN 2 WHEN dia <= 90 THEN 3
  WHEN dia <= 120 THEN 4 WHEN dia <= 151 THEN 5 ELSE 6 END;

CREATE TABLE Clientes (
  id INTEGER PRIMARY KEY,
  codigo TEXT NOT NULL,
  nombre TEXT NOT NULL,
  documento TEXT NOT NULL,
  ciudad INTEGER NOT NULL REFERENCES Ciudades (id),
  direccion TEXT NOT NULL,
  telefono TEXT
);

-- 20 first names by 10 surnames: 200 distinct customers.
WITH RECURSIVE
  n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200),
  nombres(k, nombre) AS (VALUES
    (0, 'Ana'), (1, 'Carlos'), (2, 'Diana'), (3, 'Andrés'), (4, 'Camila'),
    (5, 'Juan'), (6, 'Laura'), (7, 'Felipe'), (8, 'Valentina'), (9, 'Santiago'),
    (10, 'Natalia'), (11, 'Sebastián'), (12, 'Paula'), (13, 'Miguel'), (14, 'Sofía'),
    (15, 'Alejandro'), (16, 'Isabel'), (17, 'Daniel'), (18, 'Gabriela'), (19, 'Julián')),
  apellidos(k, apellido) AS (VALUES
    (0, 'Gómez'), (1, 'Rodríguez'), (2, 'Martínez'), (3, 'López'), (4, 'García'),
    (5, 'Hernández'), (6, 'Ramírez'), (7, 'Torres'), (8, 'Vargas'), (9, 'Castro'))
INSERT INTO Clientes (id, codigo, nombre, documento, ciudad, direccion, telefono)
SELECT n.i, 'C' || CAST(1000 + n.i AS TEXT), nombres.nombre || ' ' || apellidos.apellido,
       CAST(10000000 + (n.i * 7919) % 90000000 AS TEXT), 1 + (n.i * 5) % 6,
       CASE (n.i / 7) % 3 WHEN 0 THEN 'Calle ' WHEN 1 THEN 'Carrera ' ELSE 'Avenida ' END
         || CAST(1 + (n.i * 37) % 150 AS TEXT) || ' # ' || CAST(1 + (n.i * 11) % 90 AS TEXT) || '-'
         || CAST(10 + (n.i * 13) % 89 AS TEXT),
       '300 ' || CAST(1000000 + (n.i * 4271) % 9000000 AS TEXT)
FROM n
JOIN nombres ON nombres.k = (n.i - 1) % 20
JOIN apellidos ON apellidos.k = ((n.i - 1) / 20) % 10;

CREATE TABLE Productos (
  id INTEGER PRIMARY KEY,
  codigo TEXT NOT NULL,
  nombre TEXT NOT NULL,
  precio NUMERIC(12,2) NOT NULL
);

-- 10 articles in 4 presentations.
WITH
  articulos(k, nombre, precio) AS (VALUES
    (0, 'Cuaderno cuadriculado', 3500.00), (1, 'Lápiz negro HB', 850.50), (2, 'Bolígrafo azul', 1200.00),
    (3, 'Resma de papel carta', 18900.00), (4, 'Carpeta de cartón', 2100.25), (5, 'Marcador borrable', 4300.00),
    (6, 'Borrador de nata', 600.75), (7, 'Tijeras escolares', 5600.00), (8, 'Grapadora metálica', 15800.00),
    (9, 'Calculadora básica', 23500.50)),
  presentaciones(k, nombre, unidades) AS (VALUES
    (0, 'unidad', 1), (1, 'paquete x 6', 6), (2, 'paquete x 12', 12), (3, 'caja x 24', 24))
INSERT INTO Productos (id, codigo, nombre, precio)
SELECT 1 + a.k * 4 + p.k, 'P' || CAST(100 + a.k * 4 + p.k AS TEXT), a.nombre || ' (' || p.nombre || ')',
       a.precio * p.unidades
FROM articulos a CROSS JOIN presentaciones p;

CREATE TABLE Vendedores (
  id INTEGER PRIMARY KEY,
  nombre TEXT NOT NULL,
  ciudad INTEGER NOT NULL REFERENCES Ciudades (id)
);

INSERT INTO Vendedores VALUES
(1, 'Ricardo Salazar', 1), (2, 'Marcela Ospina', 2), (3, 'Hernán Quintero', 3),
(4, 'Yolanda Barrios', 4), (5, 'Óscar Pineda', 5), (6, 'Liliana Cardona', 6);

CREATE TABLE Ventas (
  id INTEGER PRIMARY KEY,
  fecha DATE NOT NULL,
  cliente INTEGER NOT NULL REFERENCES Clientes (id),
  producto INTEGER NOT NULL REFERENCES Productos (id),
  vendedor INTEGER NOT NULL REFERENCES Vendedores (id),
  cantidad INTEGER NOT NULL,
  precio NUMERIC(12,2) NOT NULL,
  total NUMERIC(12,2) NOT NULL
);

-- 20,000 lines in date order (about 110 a day); customers, products,
-- sellers and quantities spread by multiplying with numbers prime to the
-- table sizes.
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)
INSERT INTO Ventas (id, fecha, cliente, producto, vendedor, cantidad, precio, total)
SELECT n.i, c.fecha, 1 + (n.i * 7919) % 200, p.id, 1 + (n.i * 13 + n.i / 97) % 6,
       1 + (n.i * 17) % 12, p.precio, (1 + (n.i * 17) % 12) * p.precio
FROM n
JOIN Calendario c ON c.dia = 1 + (n.i - 1) * 181 / 20000
JOIN Productos p ON p.id = 1 + (n.i * 31 + n.i / 7) % 40;

CREATE VIEW VentasDetalle AS
SELECT v.id, v.fecha, c.mes, m.nombre AS nombre_mes, ci.nombre AS ciudad, cl.nombre AS cliente,
       p.nombre AS producto, ve.nombre AS vendedor, v.cantidad, v.precio, v.total
FROM Ventas v
JOIN Calendario c ON c.fecha = v.fecha
JOIN Meses m ON m.mes = c.mes
JOIN Clientes cl ON cl.id = v.cliente
JOIN Ciudades ci ON ci.id = cl.ciudad
JOIN Productos p ON p.id = v.producto
JOIN Vendedores ve ON ve.id = v.vendedor;

CREATE VIEW VentasPorCiudad AS
SELECT ciudad, mes, nombre_mes, COUNT(*) AS lineas, SUM(cantidad) AS cantidad, SUM(total) AS total
FROM VentasDetalle
GROUP BY ciudad, mes, nombre_mes;

CREATE VIEW VentasPorVendedor AS
SELECT vendedor, mes, nombre_mes, COUNT(*) AS lineas, SUM(total) AS total
FROM VentasDetalle
GROUP BY vendedor, mes, nombre_mes;

CREATE VIEW ClientesDetalle AS
SELECT cl.codigo, cl.nombre, cl.documento, cl.direccion, ci.nombre AS ciudad, ci.departamento, cl.telefono
FROM Clientes cl
JOIN Ciudades ci ON ci.id = cl.ciudad;

-- A customer's purchases of a month are one invoice, numbered month x 1000 +
-- customer and dated the month's last day.
CREATE VIEW FacturasDetalle AS
SELECT c.mes * 1000 + v.cliente AS numero, c.mes,
       (SELECT MAX(k.fecha) FROM Calendario k WHERE k.mes = c.mes) AS fecha,
       cl.codigo AS codigo_cliente, cl.nombre AS cliente, cl.documento, cl.direccion, ci.nombre AS ciudad,
       cl.telefono, v.id AS linea, p.codigo AS codigo_producto, p.nombre AS producto,
       v.cantidad, v.precio, v.total
FROM Ventas v
JOIN Calendario c ON c.fecha = v.fecha
JOIN Clientes cl ON cl.id = v.cliente
JOIN Ciudades ci ON ci.id = cl.ciudad
JOIN Productos p ON p.id = v.producto;
