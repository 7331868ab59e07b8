// Reads page scripts and finds markup built from values outside the html`…` tag.
// A sink is an assignment to innerHTML / outerHTML (also as a property of an object literal), the
// markup argument of insertAdjacentHTML, or an argument of document.write / writeln. What reaches a
// sink must be safe: a constant (literal, template without ${…}), an html`…` tagged template (which
// escapes its values when it runs), a conditional or logical choice between safe values, a `+` of
// safe values, or a variable of the same file whose every assignment is safe. Anything else (a
// call, a property, a parameter, a loop variable, an untagged template with ${…}, a concatenation
// with a variable) is reported. The name `html` is reserved for the tag: declaring or assigning it,
// or calling it other than as a tag, is reported too.
'use strict';
const fs = require('fs');
const path = require('path');
const acorn = require('acorn');

const PROPRIETES = new Set(['innerHTML', 'outerHTML']);

function nomPropriete(m) {
  if (m.type !== 'MemberExpression') return null;
  if (!m.computed && m.property.type === 'Identifier') return m.property.name;
  if (m.computed && m.property.type === 'Literal' && typeof m.property.value === 'string') return m.property.value;
  return null;
}

function cleDe(p) {
  if (p.computed) return p.key.type === 'Literal' ? String(p.key.value) : null;
  return p.key.type === 'Identifier' ? p.key.name : (p.key.type === 'Literal' ? String(p.key.value) : null);
}

// Every node once, with its parent.
function parcourir(noeud, visite, parent = null) {
  if (!noeud || typeof noeud.type !== 'string') return;
  visite(noeud, parent);
  for (const cle of Object.keys(noeud)) {
    if (cle === 'loc' || cle === 'start' || cle === 'end') continue;
    const v = noeud[cle];
    if (Array.isArray(v)) { for (const x of v) if (x && typeof x.type === 'string') parcourir(x, visite, noeud); }
    else if (v && typeof v.type === 'string') parcourir(v, visite, noeud);
  }
}

function identifiantsDuMotif(motif, sortie = []) {
  if (!motif) return sortie;
  switch (motif.type) {
    case 'Identifier': sortie.push(motif.name); break;
    case 'ObjectPattern': motif.properties.forEach((p) => identifiantsDuMotif(p.type === 'RestElement' ? p.argument : p.value, sortie)); break;
    case 'ArrayPattern': motif.elements.forEach((e) => identifiantsDuMotif(e, sortie)); break;
    case 'RestElement': identifiantsDuMotif(motif.argument, sortie); break;
    case 'AssignmentPattern': identifiantsDuMotif(motif.left, sortie); break;
    default: break;
  }
  return sortie;
}

function analyser(ast) {
  // nom → liste de { sur: expression à juger } ou { inconnu: true }
  const liaisons = new Map();
  const lier = (nom, valeur) => { if (!liaisons.has(nom)) liaisons.set(nom, []); liaisons.get(nom).push(valeur); };
  const puits = [];
  const nomReserve = [];
  parcourir(ast, (n, parent) => {
    switch (n.type) {
      case 'VariableDeclarator': {
        if (n.id.type === 'Identifier') lier(n.id.name, n.init ? { expr: n.init } : { vide: true });
        else identifiantsDuMotif(n.id).forEach((x) => lier(x, { inconnu: true }));
        identifiantsDuMotif(n.id).forEach((x) => { if (x === 'html') nomReserve.push([n, 'déclaration du nom réservé html']); });
        break;
      }
      case 'FunctionDeclaration': case 'FunctionExpression': case 'ArrowFunctionExpression':
        if (n.id) { lier(n.id.name, { inconnu: true }); if (n.id.name === 'html') nomReserve.push([n, 'fonction nommée html']); }
        n.params.forEach((p) => identifiantsDuMotif(p).forEach((x) => {
          lier(x, { inconnu: true });
          if (x === 'html') nomReserve.push([p, 'paramètre nommé html']);
        }));
        break;
      case 'ClassDeclaration': if (n.id) lier(n.id.name, { inconnu: true }); break;
      case 'CatchClause': identifiantsDuMotif(n.param).forEach((x) => lier(x, { inconnu: true })); break;
      case 'ForInStatement': case 'ForOfStatement':
        if (n.left.type === 'VariableDeclaration') n.left.declarations.forEach((d) => identifiantsDuMotif(d.id).forEach((x) => lier(x, { inconnu: true })));
        else identifiantsDuMotif(n.left).forEach((x) => lier(x, { inconnu: true }));
        break;
      case 'AssignmentExpression':
        if (n.left.type === 'Identifier') {
          if (n.left.name === 'html') nomReserve.push([n, 'affectation du nom réservé html']);
          if (n.operator === '=' || n.operator === '+=') lier(n.left.name, { expr: n.right });
          else lier(n.left.name, { inconnu: true });
        } else if (n.left.type !== 'MemberExpression') {
          identifiantsDuMotif(n.left).forEach((x) => lier(x, { inconnu: true }));
        }
        if (PROPRIETES.has(nomPropriete(n.left))) puits.push([n.right, nomPropriete(n.left)]);
        break;
      case 'UpdateExpression':
        if (n.argument.type === 'Identifier') lier(n.argument.name, { expr: { type: 'Literal', value: 0 } });
        break;
      case 'Property':
        if (parent && parent.type === 'ObjectExpression' && PROPRIETES.has(cleDe(n))) puits.push([n.value, cleDe(n)]);
        break;
      case 'CallExpression': {
        const nom = nomPropriete(n.callee);
        if (nom === 'insertAdjacentHTML') puits.push([n.arguments[1], 'insertAdjacentHTML']);
        if ((nom === 'write' || nom === 'writeln') && /(^|\.)document$/.test(texteMembre(n.callee.object))) {
          n.arguments.forEach((a) => puits.push([a, 'document.' + nom]));
        }
        if (n.callee.type === 'Identifier' && n.callee.name === 'html') nomReserve.push([n, 'html appelée hors gabarit étiqueté']);
        break;
      }
      default: break;
    }
  });
  return { liaisons, puits, nomReserve };
}

function texteMembre(m) {
  if (!m) return '';
  if (m.type === 'Identifier') return m.name;
  if (m.type === 'MemberExpression' && !m.computed) return texteMembre(m.object) + '.' + m.property.name;
  return '?';
}

// Vrai quand la valeur ne peut porter que du balisage constant ou passé par l'étiquette.
function sure(expr, liaisons, enCours = new Set()) {
  if (!expr) return true;
  switch (expr.type) {
    case 'Literal': return true;
    case 'TemplateLiteral': return expr.expressions.length === 0;
    case 'TaggedTemplateExpression': return expr.tag.type === 'Identifier' && expr.tag.name === 'html';
    case 'ConditionalExpression': return sure(expr.consequent, liaisons, enCours) && sure(expr.alternate, liaisons, enCours);
    case 'LogicalExpression':
      // x && y ne rend x que faux : false, 0, '', null, undefined ou NaN, rien qui porte du balisage.
      if (expr.operator === '&&') return sure(expr.right, liaisons, enCours);
      return sure(expr.left, liaisons, enCours) && sure(expr.right, liaisons, enCours);
    case 'BinaryExpression':
      return expr.operator === '+' && sure(expr.left, liaisons, enCours) && sure(expr.right, liaisons, enCours);
    case 'SequenceExpression': return sure(expr.expressions[expr.expressions.length - 1], liaisons, enCours);
    case 'Identifier': {
      if (expr.name === 'undefined') return true;
      const l = liaisons.get(expr.name);
      if (!l) return false;
      if (enCours.has(expr.name)) return true;
      enCours.add(expr.name);
      const ok = l.every((b) => !b.inconnu && (b.vide || sure(b.expr, liaisons, enCours)));
      enCours.delete(expr.name);
      return ok;
    }
    default: return false;
  }
}

function lireAst(texte, nom) {
  const options = { ecmaVersion: 'latest', locations: true, allowHashBang: true, allowReturnOutsideFunction: true };
  try {
    return acorn.parse(texte, { ...options, sourceType: 'script' });
  } catch (e) {
    try { return acorn.parse(texte, { ...options, sourceType: 'module' }); } catch (e2) {
      throw new Error(`${nom} : illisible (${e.message})`);
    }
  }
}

// Rend les fautes d'un texte de script : [{ ligne, colonne, raison }]. decalage : ligne de début
// du script dans son fichier (scripts en ligne d'une page HTML).
function verifierScript(texte, nom = 'script', decalage = 0) {
  const ast = lireAst(texte, nom);
  const { liaisons, puits, nomReserve } = analyser(ast);
  const fautes = [];
  for (const [expr, sorte] of puits) {
    if (!sure(expr, liaisons)) {
      fautes.push({ ligne: expr.loc.start.line + decalage, colonne: expr.loc.start.column + 1, raison: `${sorte} reçoit une valeur hors de html\`…\`` });
    }
  }
  for (const [n, raison] of nomReserve) fautes.push({ ligne: n.loc.start.line + decalage, colonne: n.loc.start.column + 1, raison });
  return fautes.sort((a, b) => a.ligne - b.ligne || a.colonne - b.colonne);
}

// Scripts en ligne d'une page (sans src, de type JavaScript) : [{ texte, decalage }].
function scriptsEnLigne(page) {
  const sortie = [];
  const re = /<script\b([^>]*)>([\s\S]*?)<\/script\s*>/gi;
  let m;
  while ((m = re.exec(page))) {
    const attributs = m[1];
    if (/\bsrc\s*=/i.test(attributs)) continue;
    const type = /\btype\s*=\s*["']?([^"'\s>]+)/i.exec(attributs);
    if (type && !/^(text\/javascript|application\/javascript|module)$/i.test(type[1])) continue;
    const debut = m.index + m[0].indexOf('>') + 1;
    sortie.push({ texte: m[2], decalage: page.slice(0, debut).split('\n').length - 1 });
  }
  return sortie;
}

function verifierFichier(chemin) {
  const texte = fs.readFileSync(chemin, 'utf8');
  if (/\.html?$/i.test(chemin)) {
    return scriptsEnLigne(texte).flatMap((s) => verifierScript(s.texte, chemin, s.decalage));
  }
  return verifierScript(texte, chemin);
}

// Les scripts tels que servis : tout .js et .html sous pages/, sauf les fragments dont sont faits
// les scripts de Zezevovovo (on lit les fichiers joints) et le seul endroit qui définit l'étiquette.
function fichiersDesPages(racinePages) {
  const sortie = [];
  const marcher = (dossier) => {
    for (const e of fs.readdirSync(dossier, { withFileTypes: true })) {
      const chemin = path.join(dossier, e.name);
      if (e.isDirectory()) {
        if (path.relative(racinePages, chemin) === path.join('diligences', 'src')) continue;
        marcher(chemin);
      } else if (/\.(js|html)$/.test(e.name) && path.relative(racinePages, chemin) !== 'balisage.js') {
        sortie.push(chemin);
      }
    }
  };
  marcher(racinePages);
  return sortie.sort();
}

module.exports = { verifierScript, verifierFichier, fichiersDesPages, scriptsEnLigne };
